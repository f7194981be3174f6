#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

namespace imaging {

// A 24-bit picture as rows of bytes: blue, green, red per pixel, row 0 at the top.
struct RowView
{
    std::uint8_t *bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    std::uint8_t *row(int y) const { return bits + y * stride; }
    std::uint8_t *pixel(int x, int y) const { return row(y) + 3 * x; }
};

// Views a Format_BGR888 picture; detaches it first so writes stay private to it.
RowView rowView(QImage &picture);

} // namespace imaging
