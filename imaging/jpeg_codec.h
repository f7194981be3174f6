#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace imaging {

// libjpeg in memory. Failures throw pictoreel::Error with libjpeg's own message.

// A baseline colour JPEG of the picture (converted to 24 bits first).
QByteArray encodeJpeg(const QImage &picture, int quality);

// Decodes a JPEG into a Format_BGR888 picture (colour, greyscale and CMYK files alike).
// A file that ends early is rejected rather than filled with grey. A scale denominator of
// 2, 4 or 8 decodes at that fraction of the size (rounded up) by DCT scaling, far faster.
QImage decodeJpeg(const QByteArray &data, int scaleDenominator = 1);

// The stored size of a JPEG, from its header alone.
QSize jpegPictureSize(const QByteArray &data);

// Decodes a JPEG with libjpeg's colour quantiser: two passes, at most maxColours colours,
// Floyd-Steinberg dithering. Gives a Format_Indexed8 picture with the quantiser's palette.
QImage decodeJpegQuantized(const QByteArray &data, int maxColours);

// The Y'CbCr planes of a JPEG as stored: full-range BT.601, chroma at half width and height.
// Each plane is padded to whole blocks, so strides exceed the visible widths.
struct JpegPlanes
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> y, cb, cr;
    int yStride = 0;
    int chromaStride = 0;
};

// Decodes a JPEG stored upright as three-component Y'CbCr 4:2:0 of exactly width x height into
// its planes, without turning them into colours; the buffers of `out` are reused. False, with
// nothing decoded, for any other JPEG. Throws pictoreel::Error as decodeJpeg does.
bool decodeJpegPlanes(const QByteArray &data, int width, int height, JpegPlanes &out);

// Decodes a JPEG stored upright straight into the whole of `target` (Format_BGR888), stretched
// by nearest neighbour exactly as stretchDraw draws a picture over a whole target, holding one
// row of the picture instead of all of it. False, with the target untouched, for a JPEG turned
// by its EXIF orientation, a CMYK one, or one beyond the picture limit. Throws pictoreel::Error
// as decodeJpeg does; the target may then be partly drawn.
bool decodeJpegStretched(const QByteArray &data, QImage &target);

} // namespace imaging
