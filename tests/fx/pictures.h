#pragma once

#include "imaging/row_view.h"

#include <QImage>
#include <array>
#include <cstdint>

// Small 24-bit pictures for the effect tests and a way to read them back.
namespace fxtest {

using Bgr = std::array<int, 3>; // blue, green, red

inline QImage filled(int width, int height, Bgr colour)
{
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *px = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                *px++ = static_cast<std::uint8_t>(colour[c]);
    }
    return picture;
}

// Every byte a different-looking value, the same on every run.
inline QImage patterned(int width, int height, unsigned seed = 1)
{
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *px = picture.scanLine(y);
        for (int i = 0; i < 3 * width; ++i) {
            seed = seed * 1103515245u + 12345u;
            px[i] = static_cast<std::uint8_t>(seed >> 16);
        }
    }
    return picture;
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
