/*
 * Turns a picture file into named pictures: the extension picks a decoder, the whole file is
 * loaded into memory, and the result is wrapped as one still or as a numbered run of frames. Only
 * a HEIF extension is checked against the content, which can then choose another decoder. Decoders
 * work on bytes and do not know the path, so their errors are caught in the two public functions
 * and thrown again through failFile, which adds it. Counting takes a shortcut for HEIF data and
 * otherwise performs the full read.
 */
#include "imaging/picture_reader.h"

#include "imaging/bmp_reader.h"
#include "imaging/decode_hint.h"
#include "imaging/error.h"
#include "imaging/exif_orientation.h"
#include "imaging/gif_reader.h"
#include "imaging/heif_reader.h"
#include "imaging/jpeg_codec.h"
#include "imaging/qt_picture_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace imaging {
namespace {

[[noreturn]] void failFile(const QString &path, const QString &reason)
{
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
    // readAll returns whatever it got even when the read broke off midway, so a failure shows only
    // in the file's error state.
    if (file.error() != QFileDevice::NoError)
        failFile(path, file.errorString());
    if (data.isEmpty())
        failFile(path, QStringLiteral("the file is empty"));
    return data;
}

enum class Format { Unknown, Jpeg, Bmp, Gif, Png, Webp, Tiff, Heif };

// Compares exactly, so callers pass the suffix in lower case and without its dot.
Format formatOfExtension(const QString &extension)
{
    if (extension == u"jpg" || extension == u"jpeg")
        return Format::Jpeg;
    if (extension == u"bmp")
        return Format::Bmp;
    if (extension == u"gif")
        return Format::Gif;
    if (extension == u"png")
        return Format::Png;
    if (extension == u"webp")
        return Format::Webp;
    if (extension == u"tif" || extension == u"tiff")
        return Format::Tiff;
    if (extension == u"heic" || extension == u"heif" || extension == u"avif")
        return Format::Heif;
    return Format::Unknown;
}

// By the signature the file starts with.
Format formatOfContent(const QByteArray &data)
{
    if (data.startsWith("\xFF\xD8\xFF"))
        return Format::Jpeg;
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return Format::Png;
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return Format::Gif;
    if (data.startsWith("BM"))
        return Format::Bmp;
    // RIFF also wraps sound and video, so the form name at byte 8 has to decide.
    if (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return Format::Webp;
    if (data.startsWith("II*\0") || data.startsWith("MM\0*"))
        return Format::Tiff;
    return Format::Unknown;
}

// Everything except Png and Webp comes out as "tiff", so this is meant only for the three formats
// that go through Qt.
QByteArray qtFormatOf(Format format)
{
    return format == Format::Png ? "png" : format == Format::Webp ? "webp" : "tiff";
}

NamedPicture still(const QString &name, QImage picture)
{
    // Taken before the move below, which empties the picture.
    const QSize size = picture.size();
    return {name, std::move(picture), 0, false, size};
}

void appendFrames(std::vector<NamedPicture> &pictures, const QString &name,
                  std::vector<QImage> frames, const std::vector<int> &delays)
{
    pictures.reserve(frames.size());
    for (size_t k = 0; k < frames.size(); ++k) {
        const QSize size = frames[k].size();
        // Missing delays count as 0, which lets the HEIF case pass an empty list.
        pictures.push_back({name + u'_' + QString::number(k), std::move(frames[k]),
                            k < delays.size() ? delays[k] : 0, true, size});
    }
}

// A file that decodes to one picture keeps its plain name and drops its delay, even if its format
// can hold animations. Otherwise the pairs are split into the parallel lists appendFrames expects.
void appendQtPictures(std::vector<NamedPicture> &pictures, const QString &name,
                      std::vector<DecodedFrame> decoded)
{
    if (decoded.size() == 1) {
        pictures.push_back(still(name, std::move(decoded.front().picture)));
        return;
    }
    std::vector<QImage> frames;
    std::vector<int> delays;
    for (DecodedFrame &frame : decoded) {
        frames.push_back(std::move(frame.picture));
        delays.push_back(frame.delayMilliseconds);
    }
    appendFrames(pictures, name, std::move(frames), delays);
}

// Decoded at the scale the hint allows, its full size kept for placing it.
NamedPicture readJpeg(const QString &name, const QByteArray &data, const DecodeHint &hint)
{
    const int orientation = jpegExifOrientation(data);
    int denominator = 1;
    QSize fullSize;
    // Without a hint the header is not read separately: the denominator stays 1, fullSize stays
    // invalid, and the size still() records is already the full one.
    if (hint.drawnSize) {
        const QSize stored = jpegPictureSize(data);
        // Orientations 5 to 8 swap the sides: a file stored as 4000x3000 is 3000x4000 upright. The
        // hint is asked in upright terms, but the decoder scales the stored picture, so the answer
        // is swapped back before the denominator is chosen.
        fullSize = orientation >= 5 ? stored.transposed() : stored;
        const QSize drawn = hint.drawnSize(fullSize);
        denominator = jpegScaleDenominator(stored, orientation >= 5 ? drawn.transposed() : drawn);
    }
    // Turning comes after decoding, so a reduced picture is also cheaper to turn.
    NamedPicture read = still(name, turnUpright(decodeJpeg(data, denominator), orientation));
    // still() recorded the size after scaling; the upright size from the header replaces it.
    if (fullSize.isValid())
        read.fullSize = fullSize;
    return read;
}

} // namespace

int pictureCountOf(const QString &path)
{
    if (formatOfExtension(QFileInfo(path).suffix().toLower()) == Format::Heif) {
        const QByteArray data = readWholeFile(path);
        // Data that is not HEIF despite its name falls through to the full read below, which loads
        // the file again and goes by its content.
        if (looksLikeHeif(data)) {
            try {
                return heifPictureCount(data);
            } catch (const pictoreel::Error &error) {
                failFile(path, QString::fromStdString(error.what()));
            }
        }
    }
    return int(readPictureFile(path).size());
}

std::vector<NamedPicture> readPictureFile(const QString &path, const DecodeHint &hint)
{
    const QString name = QFileInfo(path).fileName();
    const QString extension = QFileInfo(path).suffix().toLower();
    Format format = formatOfExtension(extension);
    // Refused before the file is opened, so a wrong extension is reported even when the file does
    // not exist.
    if (format == Format::Unknown)
        failFile(path,
                 QStringLiteral("the extension is not one of .bmp, .gif, .jpg, .jpeg, "
                                ".png, .webp, .tif, .tiff, .heic, .heif, .avif"));

    const QByteArray data = readWholeFile(path);
    // Phones and converters name other pictures .heic too: those are read as what they are.
    if (format == Format::Heif && !looksLikeHeif(data))
        format = formatOfContent(data);
    std::vector<NamedPicture> pictures;
    try {
        switch (format) {
        case Format::Jpeg:
            pictures.push_back(readJpeg(name, data, hint));
            break;
        case Format::Bmp:
            pictures.push_back(still(name, decodeBmp(data)));
            break;
        case Format::Gif: {
            std::vector<int> delays;
            // appendFrames takes the delays by reference, so it sees what the decoder stored
            // whichever argument is evaluated first. A GIF of one frame also goes this way and
            // gets the suffix "_0".
            appendFrames(pictures, name, decodeGifFrames(data, &delays), delays);
            break;
        }
        case Format::Heif: {
            std::vector<QImage> decoded = decodeHeifPictures(data);
            // A single picture keeps the plain file name; several are numbered and marked as
            // animation frames, each with delay 0.
            if (decoded.size() == 1)
                pictures.push_back(still(name, std::move(decoded.front())));
            else
                appendFrames(pictures, name, std::move(decoded), {});
            break;
        }
        case Format::Png:
        case Format::Webp:
        case Format::Tiff:
            appendQtPictures(pictures, name, decodeWithQtReader(data, qtFormatOf(format)));
            break;
        // Reached only for a HEIF extension whose content matched no signature, since an unknown
        // extension was refused above.
        case Format::Unknown:
            throw pictoreel::Error("the file holds no picture of a known kind");
        }
    } catch (const pictoreel::Error &error) {
        // An exception thrown from a handler is not caught by the handlers beside it, so the path
        // is added just once.
        failFile(path, QString::fromStdString(error.what()));
    } catch (const std::bad_alloc &) {
        failFile(path, QStringLiteral("not enough memory"));
    }
    return pictures;
}

} // namespace imaging
