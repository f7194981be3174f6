#pragma once

#include <QImage>
#include <QRectF>
#include <cstdint>

namespace imaging {

// A colour as blue, green, red bytes.
struct Bgr
{
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
};

// Draws the rectangle `area` of the source (in source pixels, fractional; pixel i covers
// i .. i + 1) scaled to cover the whole target, both Format_BGR888. Outside the source the
// picture is `fill`. Each axis is sampled by a Catmull-Rom cubic widened by the shrink factor
// when the area is larger than the target, so a shrunk picture is low-passed first and a
// picture that moves by a fraction of a pixel moves by that fraction, with no steps and no
// shimmer in fine detail. Rows firstRow .. endRow - 1 of the target are drawn, so callers can
// share one frame between threads (detach the target first). Throws pictoreel::Error when the
// area has no positive size or lies absurdly far out.
void sampleRectangle(const QImage &source, const QRectF &area, QImage &target, Bgr fill,
                     int firstRow, int endRow);

inline void sampleRectangle(const QImage &source, const QRectF &area, QImage &target, Bgr fill)
{
    sampleRectangle(source, area, target, fill, 0, target.height());
}

} // namespace imaging
