#include "fx/effects/seamless.h"

#include "imaging/numeric.h"

#include <algorithm>
#include <cstring>

namespace fx {

namespace {

// nearest((to - from) / steps * i + from) in double precision, the quotient of every
// difference -255 .. 255 worked out once per fade instead of once per channel.
class Fade
{
public:
    explicit Fade(int steps)
    {
        for (int d = -255; d <= 255; ++d)
            quotient_[d + 255] = static_cast<double>(d) / steps;
    }

    std::uint8_t at(int from, int to, int i) const
    {
        const double value = quotient_[to - from + 255] * i + from;
        return imaging::ClampByte(static_cast<int>(imaging::roundHalfEven(value)));
    }

private:
    double quotient_[511];
};

void fadeTopBand(const imaging::RowView &working, int band)
{
    if (band <= 1)
        return;
    const Fade fade(band);
    const int rowBytes = 3 * working.width;
    const std::uint8_t *top = working.row(0);
    const std::uint8_t *end = working.row(band);
    for (int y = 1; y < band; ++y) {
        std::uint8_t *row = working.row(y);
        for (int i = 0; i < rowBytes; ++i)
            row[i] = fade.at(top[i], end[i], y);
    }
}

void fadeRightBand(std::uint8_t *row, int width, int band, const Fade &fade)
{
    std::uint8_t *last = row + 3 * (width - 1);
    std::memcpy(last, row, 3);
    for (int i = 1; i < band; ++i) {
        // Column W - band is read afresh each time: the final step rewrites it.
        const std::uint8_t *end = row + 3 * (width - band);
        std::uint8_t *px = row + 3 * (width - 1 - i);
        for (int c = 0; c < 3; ++c)
            px[c] = fade.at(last[c], end[c], i);
    }
}

} // namespace

void seamless(const imaging::RowView &working, int divisor)
{
    const int width = working.width;
    const int height = working.height;
    if (width == 0 || height == 0 || divisor < 2)
        return;
    const int bandHeight = height / divisor;
    const int bandWidth = width / divisor;

    std::memmove(working.row(0), working.row(height - 1), 3 * width);
    fadeTopBand(working, bandHeight);
    const Fade rightFade(std::max(bandWidth, 1));
    for (int y = 0; y < height; ++y)
        fadeRightBand(working.row(y), width, bandWidth, rightFade);
}

} // namespace fx
