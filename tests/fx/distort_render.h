#pragma once

#include "fx/effect_pictures.h"

#include <QImage>
#include <cstdint>

namespace distort_test {

// The colour of the target before a routine writes it.
constexpr QRgb kWhite = 0xffffffff;

// A 24-bit picture whose neighbouring pixels differ and which holds no white pixel.
QImage patterned(int width, int height, int seed = 0);

QImage filled(int width, int height, QRgb colour);

// FNV-1a over the pixel bytes of each row (not the padding): golden values recorded from
// the routines pin every pixel of a result.
std::uint32_t checksum(const QImage &picture);

// The pictures of one render as the effects dialog prepares them: source, map and working
// are copies of the picture, target is white.
class Render
{
public:
    explicit Render(const QImage &picture);

    // Runs the entry with this list text through the effect table and returns the picture
    // that the entry writes.
    QImage run(const char *effect, int s, int e = 1);

    QImage source;
    QImage map;
    QImage working;
    QImage target;

private:
    fx::Pictures views();
};

// Runs one entry on a fresh render of picture.
QImage render(const QImage &picture, const char *effect, int s, int e = 1);

} // namespace distort_test
