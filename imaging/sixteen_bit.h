#pragma once

#include <QImage>

namespace imaging {

// True for the pictures that carry 16 bits per channel (Grayscale16 and the 64-bit formats).
bool isSixteenBitPicture(const QImage &picture);

// Format_RGB32 with each channel laid over black and rounded to the nearest of 256 levels:
// round(colour * alpha * 255 / 65535^2), which for opaque pixels is round(colour / 257).
QImage eightBitsOverBlack(const QImage &picture);

} // namespace imaging
