#include "imaging/exif_orientation.h"

#include "imaging/tiff_tags.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

namespace imaging {
namespace {

constexpr unsigned orientationTag = 0x0112;

std::optional<unsigned> byteAt(const QByteArray &bytes, qsizetype at)
{
    if (at < 0 || at >= bytes.size())
        return std::nullopt;
    return std::uint8_t(bytes[at]);
}

} // namespace

QByteArrayView jpegExifTiff(const QByteArray &jpeg)
{
    if (!jpeg.startsWith("\xFF\xD8"))
        return {};
    qsizetype at = 2;
    // Each step moves forward by at least one byte, so the walk ends with the file.
    for (;;) {
        const auto marker = byteAt(jpeg, at + 1);
        if (byteAt(jpeg, at) != 0xFFu || !marker)
            return {};
        if (*marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // The EXIF block comes before the picture data; stop at the first scan.
        if (*marker == 0xDA || *marker == 0xD9)
            return {};
        const auto high = byteAt(jpeg, at + 2), low = byteAt(jpeg, at + 3);
        if (!high || !low)
            return {};
        const qsizetype length = qsizetype(*high << 8 | *low); // counts itself, not the marker
        if (length < 2 || length > jpeg.size() - at - 2)
            return {};
        constexpr qsizetype exifHeader = 6; // "Exif\0\0"
        if (*marker == 0xE1 && length >= 2 + exifHeader
            && std::memcmp(jpeg.constData() + at + 4, "Exif\0\0", exifHeader) == 0)
            return QByteArrayView(jpeg.constData() + at + 4 + exifHeader, length - 2 - exifHeader);
        at += 2 + length;
    }
}

int jpegExifOrientation(const QByteArray &jpeg)
{
    const QByteArrayView tiff = jpegExifTiff(jpeg);
    const auto orientation = firstTiffShort(tiff.data(), tiff.size(), orientationTag);
    return orientation && *orientation >= 1 && *orientation <= 8 ? int(*orientation) : 1;
}

QImage turnUpright(const QImage &picture, int orientation)
{
    if (orientation < 2 || orientation > 8 || picture.isNull())
        return picture;
    // Pixels smaller than a byte are widened first, so each one can be moved on its own.
    const QImage source
        = picture.depth() < 8 ? picture.convertToFormat(QImage::Format_RGB32) : picture;
    const int width = source.width(), height = source.height();
    const bool swapped = orientation >= 5;
    QImage upright(swapped ? height : width, swapped ? width : height, source.format());
    if (upright.isNull())
        throw std::bad_alloc();
    upright.setColorTable(source.colorTable());

    // The source pixel of upright (x, y) is (sx0 + x * xx + y * xy, sy0 + x * yx + y * yy).
    struct Walk
    {
        int sx0, xx, xy, sy0, yx, yy;
    };
    const Walk walks[] = {
        {width - 1, -1, 0, 0, 0, 1}, // 2
        {width - 1, -1, 0, height - 1, 0, -1}, // 3
        {0, 1, 0, height - 1, 0, -1}, // 4
        {0, 0, 1, 0, 1, 0}, // 5
        {0, 0, 1, height - 1, -1, 0}, // 6
        {width - 1, 0, -1, height - 1, -1, 0}, // 7
        {width - 1, 0, -1, 0, 1, 0}, // 8
    };
    const Walk &walk = walks[orientation - 2];
    const qsizetype pixelBytes = source.depth() / 8;
    const qsizetype stride = source.bytesPerLine();
    const qsizetype xStep = walk.xx * pixelBytes + walk.yx * stride;
    const std::uint8_t *bits = source.constBits();
    for (int y = 0; y < upright.height(); ++y) {
        qsizetype at = qsizetype(walk.sx0 + y * walk.xy) * pixelBytes
            + qsizetype(walk.sy0 + y * walk.yy) * stride;
        std::uint8_t *out = upright.scanLine(y);
        for (int x = 0; x < upright.width(); ++x, at += xStep, out += pixelBytes)
            std::memcpy(out, bits + at, size_t(pixelBytes));
    }
    return upright;
}

} // namespace imaging
