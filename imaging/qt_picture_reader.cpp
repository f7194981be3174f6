#include "imaging/qt_picture_reader.h"

#include "imaging/error.h"
#include "imaging/picture_limit.h"
#include "imaging/png16_reader.h"
#include "imaging/sixteen_bit.h"
#include "imaging/tiff_tags.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <string>

namespace imaging {
namespace {

constexpr std::int64_t maxAnimationPixels = std::int64_t(1) << 28; // all frames together
// Qt's own check, for a frame whose data disagrees with the size its header gave: the pixel
// limit at 8 bytes a pixel (16-bit channels), in MiB.
constexpr int allocationLimitMegabytes = int((maxPicturePixels * 8 >> 20) + 1);

constexpr unsigned bitsPerSampleTag = 258;
constexpr unsigned photometricTag = 262;
constexpr unsigned photometricSeparated = 5; // CMYK inks

void refuseUnsupportedTiff(const QByteArray &data)
{
    const auto bits = firstTiffShort(data.constData(), data.size(), bitsPerSampleTag);
    if (bits && *bits > 8 && *bits != 16)
        throw pictoreel::Error("TIFF pictures with " + std::to_string(*bits)
                               + " bits per channel are not supported; save it with 8 or 16");
    const auto photometric = firstTiffShort(data.constData(), data.size(), photometricTag);
    if (photometric == photometricSeparated)
        throw pictoreel::Error("CMYK TIFF pictures are not supported; save it as RGB");
}

// A PNG ends with its IEND chunk; without it the file was cut and Qt would fill the rest.
void refuseCutPng(const QByteArray &data)
{
    static const QByteArray end = QByteArray::fromHex("0000000049454e44ae426082");
    if (!data.endsWith(end))
        throw pictoreel::Error("the PNG file is cut short");
}

// A little-endian field of a WebP file; bytes past the end read as 0.
std::uint32_t webpField(const QByteArray &data, qsizetype at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | (at + i < data.size() ? std::uint8_t(data[at + i]) : 0u);
    return value;
}

// The picture size that the first chunk of a WebP file gives (the canvas of an extended
// file); empty for another chunk.
QSize webpSize(const QByteArray &data)
{
    const QByteArray chunk = data.mid(12, 4);
    if (chunk == "VP8X") // 24-bit sizes less one
        return {int(webpField(data, 24, 3)) + 1, int(webpField(data, 27, 3)) + 1};
    if (chunk == "VP8L") { // 14-bit sizes less one, after the signature byte
        const std::uint32_t bits = webpField(data, 21, 4);
        return {int(bits & 0x3fff) + 1, int(bits >> 14 & 0x3fff) + 1};
    }
    if (chunk == "VP8 ") // 14-bit sizes after the frame tag and the start code
        return {int(webpField(data, 26, 2) & 0x3fff), int(webpField(data, 28, 2) & 0x3fff)};
    return {};
}

// A WebP file is a RIFF chunk whose size field counts the bytes after it. Qt's reader makes
// an animation's canvas as soon as it is asked for the size, so the size is checked first.
void checkWebpHeader(const QByteArray &data)
{
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WEBP")
        throw pictoreel::Error("not a WebP file");
    if (std::int64_t(webpField(data, 4, 4)) + 8 > data.size())
        throw pictoreel::Error("the WebP file is cut short");
    const QSize size = webpSize(data);
    checkPictureSize("the WebP picture", size.width(), size.height());
}

// Premultiplied colour is the colour over black; the alpha byte is then dropped.
QImage overBlack(const QImage &frame)
{
    if (isSixteenBitPicture(frame))
        return eightBitsOverBlack(frame);
    if (!frame.hasAlphaChannel())
        return frame.convertToFormat(QImage::Format_RGB32);
    QImage picture = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        auto *pixel = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            pixel[x] |= 0xff000000u;
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

[[noreturn]] void failReader(const QImageReader &reader)
{
    throw pictoreel::Error(reader.errorString().toStdString());
}

std::string pictureKind(const QByteArray &format)
{
    if (format == "webp")
        return "the WebP picture";
    return "the " + format.toUpper().toStdString() + " picture";
}

// The size of the frame that the reader reads next, from its header; refused when it is
// beyond the limit, before the frame takes any memory.
QSize checkedNextSize(const QImageReader &reader, const QByteArray &format)
{
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw pictoreel::Error("the picture size is invalid");
    checkPictureSize(pictureKind(format), size.width(), size.height());
    return size;
}

} // namespace

std::vector<DecodedFrame> decodeWithQtReader(const QByteArray &data, const QByteArray &format)
{
    if (format == "tiff")
        refuseUnsupportedTiff(data);
    else if (format == "png")
        refuseCutPng(data);
    else if (format == "webp")
        checkWebpHeader(data);

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMegabytes);
    if (!reader.canRead())
        failReader(reader);
    const QSize size = checkedNextSize(reader, format);
    const int count = std::max(1, reader.imageCount());
    if (std::int64_t(size.width()) * size.height() * count > maxAnimationPixels)
        throw pictoreel::Error("the animation's " + std::to_string(count) + " frames of "
                               + std::to_string(size.width()) + "x" + std::to_string(size.height())
                               + " pixels are too many: the limit is "
                               + std::to_string(maxAnimationPixels) + " pixels in all");
    if (format == "png" && isSixteenBitPng(data))
        return {{overBlack(decodeSixteenBitPng(data, size)), 0}};
    std::vector<DecodedFrame> frames;
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            checkedNextSize(reader, format);
        QImage frame;
        if (!reader.read(&frame))
            failReader(reader);
        const int delay = count > 1 ? std::max(0, reader.nextImageDelay()) : 0;
        frames.push_back({overBlack(frame), delay});
    }
    return frames;
}

} // namespace imaging
