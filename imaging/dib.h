#pragma once

#include <QImage>
#include <cstdint>

namespace imaging {

// Sizes in bytes of a packed frame: the header block (the 40-byte header plus, at 1, 4 and
// 8 bits, a colour table of 2, 16 or 256 four-byte entries) and the pixel rows, each padded
// to a multiple of 4 bytes.
struct FrameSizes
{
    int headerBlockSize;
    int imageSize;
};

FrameSizes GetFrameSizes(const QImage &framePicture, int pixelBits);

// Writes the 40-byte little-endian bitmap info header for the picture's size at pixelBits:
// biSize 40, width, positive height (rows bottom-up), 1 plane, pixelBits, BI_RGB,
// biSizeImage, the rest 0.
void FillFrameHeader(const QImage &framePicture, int pixelBits, std::uint8_t *header40);

// Packs the picture at pixelBits (1, 4, 8 or 24): the header block (header and colour table
// of blue, green, red, 0 entries) into headerBlock and the rows, bottom-up and padded to 4
// bytes, into image. Both buffers have the sizes GetFrameSizes gives. A picture at another
// depth is converted with convertToDepth first. Returns false for any other pixelBits.
bool GetFrameBits(const QImage &framePicture, int pixelBits, std::uint8_t *headerBlock,
                  std::uint8_t *image);

} // namespace imaging
