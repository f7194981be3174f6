/*
 * Turns a picture into a packed bottom-up bitmap in buffers the caller owns. The caller first asks
 * for the sizes, allocates both buffers, then has them filled. Filling writes the header, brings
 * the picture to a form that matches the target depth, copies that form's colours and packs its
 * rows one by one. Sizing, header and packing all take the row length from dibStride, so they have
 * to keep using the same width and depth. No state is kept here between calls.
 */
#include "imaging/dib.h"

#include "imaging/depth.h"
#include "imaging/dib_layout.h"
#include "imaging/error.h"

#include <algorithm>
#include <cstring>

namespace imaging {
namespace {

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
        // Indices and colours of a picture that already fits are kept as they are, so its own
        // palette survives; only other pictures are mapped to the fixed one.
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

void fillColourTable(const QImage &picture, int pixelBits, RGBQUAD *table)
{
    const int entries = 1 << pixelBits;
    // A palette shorter than the table leaves the remaining entries black.
    std::fill_n(table, entries, RGBQUAD {});
    const QList<QRgb> colours = picture.colorTable();
    for (int i = 0; i < entries && i < colours.size(); ++i)
        table[i] = {static_cast<std::uint8_t>(qBlue(colours[i])),
                    static_cast<std::uint8_t>(qGreen(colours[i])),
                    static_cast<std::uint8_t>(qRed(colours[i])), 0};
}

// Packs one picture row into one DIB row (already zeroed up to its padded length).
void packRow(const QImage &picture, int y, int pixelBits, std::uint8_t *out)
{
    const std::uint8_t *in = picture.constScanLine(y);
    const int width = picture.width();
    switch (pixelBits) {
    case 1:
        std::memcpy(out, in, size_t(width / 8));
        // The mask keeps the leftover pixels, which sit in the high bits: for width 11, 0xff00 >>
        // 3 is 0x1fe0, cut to 0xe0, the top three bits.
        if (width % 8)
            out[width / 8] = in[width / 8] & static_cast<std::uint8_t>(0xff00 >> (width % 8));
        return;
    case 4:
        for (int x = 0; x + 1 < width; x += 2)
            out[x / 2] = static_cast<std::uint8_t>(in[x] << 4 | (in[x + 1] & 0x0f));
        // An odd last pixel has no partner; it takes the high half and the low half stays 0.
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
        // 32-bit pixels lose their alpha byte here without any blending.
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
    // Computed in 64 bits so that the limit below is tested before narrowing to int. Five pixels
    // at 24 bits need 15 bytes and take 16 per row.
    const qint64 image = pixelBits > 0
        ? qint64(dibStride(framePicture.width(), pixelBits)) * framePicture.height()
        : 0;
    if (image > INT32_MAX)
        throw pictoreel::Error("The frame is too large");
    const int header = int(sizeof(BITMAPINFOHEADER))
        + (isPalettised(pixelBits) ? int(sizeof(RGBQUAD)) << pixelBits : 0);
    return {header, static_cast<int>(image)};
}

void FillFrameHeader(const QImage &framePicture, int pixelBits, std::uint8_t *header40)
{
    BITMAPINFOHEADER header; // rows bottom-up, BI_RGB, the rest 0
    header.biWidth = framePicture.width();
    header.biHeight = framePicture.height();
    header.biBitCount = static_cast<std::uint16_t>(pixelBits);
    if (pixelBits > 0)
        header.biSizeImage = static_cast<std::uint32_t>(dibStride(framePicture.width(), pixelBits)
                                                        * std::size_t(framePicture.height()));
    std::memcpy(header40, &header, sizeof header);
}

bool GetFrameBits(const QImage &framePicture, int pixelBits, std::uint8_t *headerBlock,
                  std::uint8_t *image)
{
    if (!isPalettised(pixelBits) && pixelBits != 24)
        return false;
    FillFrameHeader(framePicture, pixelBits, headerBlock);
    // A null picture yields a header with zero width and height; the colour table and image bytes
    // are left untouched.
    if (framePicture.isNull())
        return true;
    const QImage picture = atDepth(framePicture, pixelBits);
    // The colours must come from the converted picture, since its indices refer to that palette.
    if (isPalettised(pixelBits))
        fillColourTable(picture, pixelBits,
                        reinterpret_cast<RGBQUAD *>(headerBlock + sizeof(BITMAPINFOHEADER)));

    const qint64 stride = qint64(dibStride(picture.width(), pixelBits));
    const qint64 used = (qint64(picture.width()) * pixelBits + 7) / 8;
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t *out = image + (height - 1 - y) * stride;
        // Clears the last used byte and the padding; packRow overwrites everything before them.
        // Five pixels at 4 bits use 3 of 4 bytes, so bytes 2 and 3 are cleared.
        std::memset(out + used - 1, 0, size_t(stride - used + 1));
        packRow(picture, y, pixelBits, out);
    }
    return true;
}

} // namespace imaging
