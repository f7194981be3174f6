#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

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

} // namespace imaging
