#pragma once

// The layout of a device-independent bitmap: its header, colour table and rows. Used by
// the picture code and by the AVI services alike, so it needs nothing but the standard
// library (no Qt).

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the bitmap structures below are laid out as stored in files");

namespace imaging {

// BITMAPINFOHEADER::biCompression.
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;

struct BITMAPINFOHEADER
{
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // positive: rows bottom-up
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = BI_RGB;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// One colour table entry.
struct RGBQUAD
{
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

// Bytes in one row: width * bits rounded up to whole 32-bit words.
constexpr std::size_t dibStride(std::int64_t width, int bits)
{
    return std::size_t((width * bits + 31) / 32 * 4);
}

// Entries of the colour table that follows the header: biClrUsed, or when that is 0 every
// colour of a 1, 4 or 8-bit picture; none above 8 bits.
constexpr std::uint32_t dibColourCount(const BITMAPINFOHEADER &header)
{
    if (header.biClrUsed != 0)
        return header.biClrUsed;
    const int bits = header.biBitCount;
    return bits == 1 || bits == 4 || bits == 8 ? 1u << bits : 0;
}

} // namespace imaging
