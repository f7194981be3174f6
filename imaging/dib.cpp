#include "imaging/dib.h"

#include "imaging/depth.h"
#include "imaging/error.h"
#include "imaging/little_endian.h"

#include <cstring>

namespace imaging {
namespace {

qint64 rowBytes(int width, int pixelBits)
{
    return (qint64(width) * pixelBits + 31) / 32 * 4;
}

bool isPalettised(int pixelBits)
{
    return pixelBits == 1 || pixelBits == 4 || pixelBits == 8;
}

// The picture in a form that packs straight at pixelBits: Format_Mono for 1 bit, Indexed8
// with at most 2^pixelBits colours for 4 and 8 bits, 24 or 32-bit rows for 24 bits.
QImage atDepth(const QImage &picture, int pixelBits)
{
    const QImage::Format format = picture.format();
    switch (pixelBits) {
    case 1:
        return format == QImage::Format_Mono && picture.colorCount() <= 2
            ? picture
            : convertToDepth(picture, 1);
    case 4:
    case 8:
        return format == QImage::Format_Indexed8 && picture.colorCount() <= (1 << pixelBits)
            ? picture
            : convertToDepth(picture, pixelBits);
    default:
        return format == QImage::Format_BGR888 || format == QImage::Format_RGB32
                || format == QImage::Format_ARGB32
            ? picture
            : convertToDepth(picture, 24);
    }
}

void fillColourTable(const QImage &picture, int pixelBits, std::uint8_t *table)
{
    const int entries = 1 << pixelBits;
    std::memset(table, 0, size_t(entries) * 4);
    const QList<QRgb> colours = picture.colorTable();
    for (int i = 0; i < entries && i < colours.size(); ++i) {
        table[4 * i] = static_cast<std::uint8_t>(qBlue(colours[i]));
        table[4 * i + 1] = static_cast<std::uint8_t>(qGreen(colours[i]));
        table[4 * i + 2] = static_cast<std::uint8_t>(qRed(colours[i]));
    }
}

// Packs one picture row into one DIB row (already zeroed up to its padded length).
void packRow(const QImage &picture, int y, int pixelBits, std::uint8_t *out)
{
    const std::uint8_t *in = picture.constScanLine(y);
    const int width = picture.width();
    switch (pixelBits) {
    case 1:
        std::memcpy(out, in, size_t(width / 8));
        if (width % 8)
            out[width / 8] = in[width / 8] & static_cast<std::uint8_t>(0xff00 >> (width % 8));
        return;
    case 4:
        for (int x = 0; x + 1 < width; x += 2)
            out[x / 2] = static_cast<std::uint8_t>(in[x] << 4 | (in[x + 1] & 0x0f));
        if (width % 2)
            out[width / 2] = static_cast<std::uint8_t>(in[width - 1] << 4);
        return;
    case 8:
        std::memcpy(out, in, size_t(width));
        return;
    default:
        if (picture.format() == QImage::Format_BGR888) {
            std::memcpy(out, in, size_t(width) * 3);
            return;
        }
        const auto *pixels = reinterpret_cast<const QRgb *>(in);
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = static_cast<std::uint8_t>(qBlue(pixels[x]));
            out[1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
            out[2] = static_cast<std::uint8_t>(qRed(pixels[x]));
        }
    }
}

} // namespace

FrameSizes GetFrameSizes(const QImage &framePicture, int pixelBits)
{
    const qint64 image
        = pixelBits > 0 ? rowBytes(framePicture.width(), pixelBits) * framePicture.height() : 0;
    if (image > INT32_MAX)
        throw pictoreel::Error("The frame is too large");
    const int header = isPalettised(pixelBits) ? 40 + 4 * (1 << pixelBits) : 40;
    return {header, static_cast<int>(image)};
}

void FillFrameHeader(const QImage &framePicture, int pixelBits, std::uint8_t *header40)
{
    std::memset(header40, 0, 40);
    putLe32(header40, 40); // biSize
    putLe32(header40 + 4, static_cast<std::uint32_t>(framePicture.width())); // biWidth
    putLe32(header40 + 8, static_cast<std::uint32_t>(framePicture.height())); // biHeight
    putLe16(header40 + 12, 1); // biPlanes
    putLe16(header40 + 14, static_cast<unsigned>(pixelBits)); // biBitCount
    // biCompression stays BI_RGB (0)
    putLe32(header40 + 20,
            static_cast<std::uint32_t>(
                GetFrameSizes(framePicture, pixelBits).imageSize)); // biSizeImage
}

bool GetFrameBits(const QImage &framePicture, int pixelBits, std::uint8_t *headerBlock,
                  std::uint8_t *image)
{
    if (!isPalettised(pixelBits) && pixelBits != 24)
        return false;
    FillFrameHeader(framePicture, pixelBits, headerBlock);
    if (framePicture.isNull())
        return true;
    const QImage picture = atDepth(framePicture, pixelBits);
    if (isPalettised(pixelBits))
        fillColourTable(picture, pixelBits, headerBlock + 40);

    const qint64 stride = rowBytes(picture.width(), pixelBits);
    const qint64 used = (qint64(picture.width()) * pixelBits + 7) / 8;
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t *out = image + (height - 1 - y) * stride;
        std::memset(out + used - 1, 0, size_t(stride - used + 1));
        packRow(picture, y, pixelBits, out);
    }
    return true;
}

} // namespace imaging
