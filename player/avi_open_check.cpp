#include "player/avi_open_check.h"

#include "vfw/avifile.h"
#include "vfw/failure_detail.h"

#include <QFile>

namespace {

// "MJPG", or the number when the code is not four printable characters (BI_RGB and the like).
QString fourccText(std::uint32_t code)
{
    QString text;
    // The lowest byte is the first character: 0x47504A4D reads "MJPG". One unprintable byte turns
    // the whole code into its decimal number, so 0 gives "0".
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char((code >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E)
            return QString::number(code);
        text += QLatin1Char(c);
    }
    return text;
}

QString compressionOf(vfw::PAVISTREAM video)
{
    vfw::BITMAPINFOHEADER header;
    long size = sizeof header;
    // The format's own compression code comes first; the handler in the stream header serves only
    // when the format is unreadable or too short.
    if (vfw::AVIStreamReadFormat(video, 0, &header, &size) == vfw::AVIERR_OK
        && size >= long(sizeof header))
        return fourccText(header.biCompression);
    vfw::AVISTREAMINFO info;
    vfw::AVIStreamInfo(video, &info, sizeof info);
    return fourccText(info.fccHandler);
}

} // namespace

QString aviOpenFailure(const QString &fileName)
{
    // The same steps as the player's opening, each failure with its own words.
    const QByteArray name = QFile::encodeName(fileName);
    vfw::PAVIFILE file = nullptr;
    const vfw::HRESULT opened = vfw::AVIFileOpen(&file, name.constData(), vfw::OF_READ, nullptr);
    if (opened == vfw::AVIERR_FILEOPEN)
        return QStringLiteral("it cannot be read");
    if (opened == vfw::AVIERR_NODATA)
        return QStringLiteral("it has no video stream");
    if (opened != vfw::AVIERR_OK)
        return QStringLiteral("it is not a RIFF AVI file");

    QString failure;
    vfw::PAVISTREAM video = nullptr;
    if (vfw::AVIFileGetStream(file, &video, vfw::streamtypeVIDEO, 0) != vfw::AVIERR_OK) {
        failure = QStringLiteral("it has no video stream");
    } else {
        vfw::takeFailureDetail(); // words left by an earlier failure are not this one's
        if (vfw::PGETFRAME decoder = vfw::AVIStreamGetFrameOpen(video, nullptr)) {
            vfw::AVIStreamGetFrameClose(decoder);
        } else {
            failure = QStringLiteral("its compression, \"%1\", has no decoder")
                          .arg(compressionOf(video));
            // A decoder that exists but refused the stream says why.
            if (const std::string refusal = vfw::takeFailureDetail(); !refusal.empty())
                failure += QStringLiteral(": ") + QString::fromStdString(refusal);
        }
        vfw::AVIStreamRelease(video);
    }
    vfw::AVIFileRelease(file);
    return failure;
}
