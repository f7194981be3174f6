#pragma once

#include "imaging/row_view.h"
#include "tests/support/test_pictures.h"

#include <QImage>
#include <array>
#include <cstdint>

// Small 24-bit pictures for the effect tests and a way to read them back.
namespace fxtest {

using Bgr = std::array<int, 3>; // blue, green, red

inline QImage filled(int width, int height, Bgr colour)
{
    return solidPicture(width, height, qRgb(colour[2], colour[1], colour[0]),
                        QImage::Format_BGR888);
}

// Every byte a different-looking value, the same on every run.
inline QImage patterned(int width, int height, unsigned seed = 1)
{
    return noisePicture(width, height, seed);
}

inline Bgr at(const QImage &picture, int x, int y)
{
    const std::uint8_t *px = picture.constScanLine(y) + 3 * x;
    return {px[0], px[1], px[2]};
}

inline void set(QImage &picture, int x, int y, Bgr colour)
{
    std::uint8_t *px = picture.scanLine(y) + 3 * x;
    for (int c = 0; c < 3; ++c)
        px[c] = static_cast<std::uint8_t>(colour[c]);
}

inline imaging::RowView view(QImage &picture)
{
    return imaging::rowView(picture);
}

} // namespace fxtest
