/*
 * Loads one picture file as a list of named pictures, choosing the decoder by the file's extension
 * and not its content. The bytes are read once and passed to that decoder. Decoder errors and
 * exhausted memory are caught and thrown again with the path added, so a caller sees one style of
 * message.
 */
#include "imaging/picture_reader.h"

#include "imaging/bmp_reader.h"
#include "imaging/error.h"
#include "imaging/exif_orientation.h"
#include "imaging/gif_reader.h"
#include "imaging/jpeg_codec.h"
#include "imaging/qt_picture_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace imaging {
namespace {

[[noreturn]] void failFile(const QString &path, const QString &reason)
{
    // Both values go into a single arg call, so a path that itself contains %2 is left as it is.
    throw pictoreel::Error(QStringLiteral("Unable to read the picture file \"%1\": %2")
                               .arg(QDir::toNativeSeparators(path), reason)
                               .toStdString());
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failFile(path, file.errorString());
    QByteArray data = file.readAll();
    // readAll returns whatever it got before a failure, so the error state has to be asked for
    // separately.
    if (file.error() != QFileDevice::NoError)
        failFile(path, file.errorString());
    if (data.isEmpty())
        failFile(path, QStringLiteral("the file is empty"));
    return data;
}

// The Qt reader format of an extension handled through Qt; empty for the others.
QByteArray qtFormatOf(const QString &extension)
{
    if (extension == u"png")
        return "png";
    if (extension == u"webp")
        return "webp";
    if (extension == u"tif" || extension == u"tiff")
        return "tiff";
    return {};
}

// Frames are numbered from 0 after the full file name: anim.gif gives anim.gif_0, anim.gif_1 and
// so on. A frame without a matching delay gets 0.
void appendFrames(std::vector<NamedPicture> &pictures, const QString &name,
                  std::vector<QImage> frames, const std::vector<int> &delays)
{
    pictures.reserve(frames.size());
    for (size_t k = 0; k < frames.size(); ++k)
        pictures.push_back({name + u'_' + QString::number(k), std::move(frames[k]),
                            k < delays.size() ? delays[k] : 0, true});
}

} // namespace

std::vector<NamedPicture> readPictureFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Lower case lets PHOTO.JPG match; only the part after the last dot counts.
    const QString extension = QFileInfo(path).suffix().toLower();
    const bool jpeg = extension == u"jpg" || extension == u"jpeg";
    const bool gif = extension == u"gif";
    const bool bmp = extension == u"bmp";
    const QByteArray qtFormat = qtFormatOf(extension);
    // Unknown extensions are refused before the file is opened.
    if (!jpeg && !gif && !bmp && qtFormat.isEmpty())
        failFile(path,
                 QStringLiteral("the extension is not one of .bmp, .gif, .jpg, .jpeg, "
                                ".png, .webp, .tif, .tiff"));

    const QByteArray data = readWholeFile(path);
    std::vector<NamedPicture> pictures;
    try {
        if (jpeg) {
            // The orientation comes from the same bytes, as decodeJpeg returns the pixels the way
            // they are stored.
            pictures.push_back({name, turnUpright(decodeJpeg(data), jpegExifOrientation(data))});
        } else if (bmp) {
            pictures.push_back({name, decodeBmp(data)});
        } else if (gif) {
            std::vector<int> delays;
            // A GIF with a single frame still gets the _0 suffix, unlike a single picture from the
            // Qt reader below.
            appendFrames(pictures, name, decodeGifFrames(data, &delays), delays);
        } else {
            std::vector<DecodedFrame> decoded = decodeWithQtReader(data, qtFormat);
            if (decoded.size() == 1) {
                pictures.push_back({name, std::move(decoded.front().picture)});
            } else {
                // Pictures and delays are split into parallel lists, in the same order, to suit
                // appendFrames.
                std::vector<QImage> frames;
                std::vector<int> delays;
                for (DecodedFrame &frame : decoded) {
                    frames.push_back(std::move(frame.picture));
                    delays.push_back(frame.delayMilliseconds);
                }
                appendFrames(pictures, name, std::move(frames), delays);
            }
        }
    } catch (const pictoreel::Error &error) {
        failFile(path, QString::fromStdString(error.what()));
    } catch (const std::bad_alloc &) {
        failFile(path, QStringLiteral("not enough memory"));
    }
    return pictures;
}

} // namespace imaging
