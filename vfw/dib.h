#pragma once

// Device-independent bitmaps: the format block of a video stream and packed frames.

#include "vfw/avifile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vfw {

struct DibFormat
{
    BITMAPINFOHEADER header;
    std::vector<RGBQUAD> palette; // 2, 16 or 256 entries at most for 1, 4 or 8 bits
    std::uint32_t masks[3] = {}; // red, green, blue for BI_BITFIELDS

    int width() const { return header.biWidth; }
    int height() const { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }
    bool topDown() const { return header.biHeight < 0; }
    std::size_t stride() const;
    std::size_t imageSize() const { return stride() * std::size_t(height()); }
    // Uncompressed pixels this program unpacks itself.
    bool isPlainRgb() const;
};

// The largest frames read or written: at most maxFrameSide pixels on a side and
// maxFramePixels in all (8192 x 4608), whatever a header says.
constexpr int maxFrameSide = 1 << 16;
constexpr std::int64_t maxFramePixels = 8192 * 4608;

// Empty when a frame may have this size; otherwise why not, with the limit, as a reason that
// follows a colon: "a frame of 10752 x 16000 pixels is larger than a video frame can be: ...".
std::optional<std::string> frameLimitProblem(int width, int height);

// Reads a format block; null when it is too short or its sizes are out of range.
std::optional<DibFormat> parseDibFormat(const std::vector<std::uint8_t> &format);

using imaging::dibStride;

// A packed DIB: header with biClrUsed set to the colours that follow, colours, pixels.
struct PackedDib
{
    std::vector<std::uint8_t> bytes;
    std::size_t pixelOffset = 0;

    void reset(const BITMAPINFOHEADER &header, const std::vector<RGBQUAD> &palette);
    std::uint8_t *pixels() { return bytes.data() + pixelOffset; }
    const BITMAPINFOHEADER &header() const
    {
        return *reinterpret_cast<const BITMAPINFOHEADER *>(bytes.data());
    }
};

// Fills `out` (bottom-up) from one frame of plain RGB pixels stored as `format` says:
// 1/4/8/16/24/32 bits BI_RGB keep their depth, BI_BITFIELDS become 24 bits.
// False when the frame holds fewer bytes than the image needs.
bool unpackPlainFrame(const DibFormat &format, const std::uint8_t *data, std::size_t size,
                      PackedDib &out);

// Expands bottom-up pixels at 1, 4 or 8 bits to 24-bit blue-green-red rows, bottom-up.
std::vector<std::uint8_t> expandToBgr24(const DibFormat &format, const std::uint8_t *pixels);

} // namespace vfw
