/*
 * Gives Qt a 32-bit picture of a packed bitmap, by sharing its pixels or by converting them.
 * wrapDecodedFrame accepts a single layout and copies nothing; imageFromPackedDib finds the colour
 * table and pixels from the header and converts row by row, so it serves as the fallback when
 * wrapping is refused. Neither is given a length, so the caller must pass a complete bitmap that
 * matches its header.
 */
#include "player/dib_image.h"

#include "vfw/avifile.h"

#include <array>
#include <cstring>

namespace {

using Palette = std::array<QRgb, 256>;

int rowStride(int width, int bits)
{
    // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, which take 12 bytes.
    return ((width * bits + 31) / 32) * 4;
}

void convertIndexed(const std::uint8_t *row, int width, int bits, const Palette &palette, QRgb *out)
{
    const int perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (int x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits. With 4 bits, pixel 0 is shifted by 4 and
        // pixel 1 by 0.
        const int shift = 8 - bits * (x % perByte + 1);
        out[x] = palette[(row[x / perByte] >> shift) & mask];
    }
}

void convert16(const std::uint8_t *row, int width, bool is565, QRgb *out)
{
    for (int x = 0; x < width; ++x) {
        const unsigned v = row[2 * x] | unsigned(row[2 * x + 1]) << 8;
        int r, g, b;
        if (is565) {
            r = (v >> 11) & 31;
            g = (v >> 5) & 63;
            b = v & 31;
            // Repeating the top bits at the bottom stretches to the full range: 63 gives 252 | 3 =
            // 255, where a plain shift would stop at 252.
            g = (g << 2) | (g >> 4);
        } else {
            r = (v >> 10) & 31;
            g = (v >> 5) & 31;
            b = v & 31;
            g = (g << 3) | (g >> 2);
        }
        out[x] = qRgb((r << 3) | (r >> 2), g, (b << 3) | (b >> 2));
    }
}

void convert24(const std::uint8_t *row, int width, QRgb *out)
{
    for (int x = 0; x < width; ++x, row += 3)
        out[x] = 0xFF000000u | QRgb(row[2]) << 16 | QRgb(row[1]) << 8 | row[0];
}

void convert32(const std::uint8_t *row, int width, QRgb *out)
{
    std::memcpy(out, row, std::size_t(width) * 4);
    // The fourth byte need not hold an opaque alpha, so it is forced to 255.
    for (int x = 0; x < width; ++x)
        out[x] |= 0xFF000000u;
}

} // namespace

bool imageFromPackedDib(const void *packedDib, QImage &image)
{
    const auto *bytes = static_cast<const std::uint8_t *>(packedDib);
    vfw::BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    const int bits = header.biBitCount;
    const int width = header.biWidth;
    const bool topDown = header.biHeight < 0;
    const int height = topDown ? -header.biHeight : header.biHeight;
    if (width <= 0 || height <= 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const bool bitfields = header.biCompression == vfw::BI_BITFIELDS;
    if (header.biCompression != vfw::BI_RGB && !(bitfields && (bits == 16 || bits == 32)))
        return false;

    std::uint32_t colours = header.biClrUsed;
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    std::size_t offset = header.biSize;
    bool is565 = false;
    if (bitfields && header.biSize == sizeof header) {
        std::uint32_t greenMask = 0;
        // Three 4-byte masks follow a header of this size; green is the second. 0x07E0 is a
        // six-bit green, which tells 5-6-5 from 5-5-5.
        std::memcpy(&greenMask, bytes + offset + 4, 4);
        is565 = greenMask == 0x07E0;
        offset += 12;
    }

    Palette palette {};
    if (bits <= 8) {
        const auto *table = bytes + offset;
        // Table entries are stored blue, green, red, unused. Indexes past a short table find the
        // zeros set above.
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(colours, 256); ++i)
            palette[i] = qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
    }
    // Skips the whole table as counted, even beyond 256 entries or at depths that do not use it.
    const std::uint8_t *pixels = bytes + offset + 4 * std::size_t(colours);

    if (image.width() != width || image.height() != height
        || image.format() != QImage::Format_RGB32)
        image = QImage(width, height, QImage::Format_RGB32);
    const int stride = rowStride(width, bits);
    for (int y = 0; y < height; ++y) {
        // Bottom-up bitmaps store the last row first: with height 240, output row 0 reads stored
        // row 239.
        const std::uint8_t *row = pixels + std::size_t(topDown ? y : height - 1 - y) * stride;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        switch (bits) {
        case 1:
        case 4:
        case 8:
            convertIndexed(row, width, bits, palette, out);
            break;
        case 16:
            convert16(row, width, is565, out);
            break;
        case 24:
            convert24(row, width, out);
            break;
        default:
            convert32(row, width, out);
            break;
        }
    }
    return true;
}

bool wrapDecodedFrame(const void *packedDib, QImage &image)
{
    const auto *bytes = static_cast<const std::uint8_t *>(packedDib);
    vfw::BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    // A colour table would lie between header and pixels, so biClrUsed must be 0 for the address
    // below to hold.
    if (header.biBitCount != 32 || header.biCompression != vfw::BI_RGB || header.biHeight >= 0
        || header.biWidth <= 0 || header.biClrUsed != 0)
        return false;
    image = QImage(bytes + header.biSize, header.biWidth, -header.biHeight,
                   qsizetype(header.biWidth) * 4, QImage::Format_RGB32);
    return true;
}
