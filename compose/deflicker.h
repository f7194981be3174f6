#pragma once

#include <QImage>
#include <vector>

namespace compose {

// Deflicker: each frame's brightness is brought towards a moving average of its neighbours',
// so that random exposure steps between photos even out while a slow change (a sunset) is
// kept. Brightness is the mean luma, averaged in the logarithm, that is in exposure steps;
// the window is centred and shrinks near the ends so that it stays centred, which keeps a
// steady ramp exactly on its course.
constexpr int deflickerRadius = 7; // frames on each side

// The mean luma (0.299 R + 0.587 G + 0.114 B, 0 to 255) of a 24-bit picture.
double meanLuma(const QImage &picture);

// The gain for each frame: strength 1 matches its mean luma to the moving average, 0 leaves
// it, values between go part of the way.
std::vector<double> deflickerGains(const std::vector<double> &meanLumas, double strength,
                                   int radius = deflickerRadius);

// Multiplies every channel of a Format_BGR888 picture by the gain, rounded and clamped.
void applyGain(QImage &picture, double gain);

} // namespace compose
