#pragma once

#include <cstdint>

namespace media {

// BT.601 colour ranges of the 4:2:0 formats our encoders take.
enum class YuvRange { Full, Limited };
// Which standard's luma weights: BT.601 for standard definition, BT.709 for HD.
enum class YuvMatrix { Bt601, Bt709 };

// The planes of a 4:2:0 picture: luma at full size, each chroma plane at half width and half
// height, rounded up.
struct Yuv420Planes
{
    std::uint8_t *y;
    std::uint8_t *u;
    std::uint8_t *v;
    int yStride;
    int uStride;
    int vStride;
};

// Converts packed blue-green-red rows (3 or 4 bytes a pixel, the fourth ignored) to planar
// 4:2:0. Each chroma sample is taken from the mean of its 2 x 2 block (JPEG's centred
// siting); a block cut by an odd edge repeats its last column or row. Integer arithmetic with
// exact rounding, so the result is the same on every machine. `rows` points at the top row;
// `stride` may be negative for bottom-up bitmaps. BT.709 is given in the limited range only.
void bgrToYuv420(const std::uint8_t *rows, std::ptrdiff_t stride, int bytesPerPixel, int width,
                 int height, YuvRange range, const Yuv420Planes &planes,
                 YuvMatrix matrix = YuvMatrix::Bt601);

// Full-range BT.601 Y'CbCr 4:2:0, as JPEG stores it.
struct JpegYcc420
{
    const std::uint8_t *y;
    const std::uint8_t *cb;
    const std::uint8_t *cr;
    std::ptrdiff_t yStride;
    std::ptrdiff_t chromaStride;
};

// JPEG's own 4:2:0 planes into the encoder's: the chroma samples keep their places, so no
// detail is lost to a second subsampling. The full range is copied as it is; the limited
// range is scaled into; BT.709 mixes the chroma into each luma sample from its own block.
// Integer arithmetic with exact rounding. Width and height must be even.
void jpegYccToYuv420(const JpegYcc420 &in, int width, int height, YuvRange range,
                     const Yuv420Planes &planes, YuvMatrix matrix = YuvMatrix::Bt601);

} // namespace media
