#include "fx/effects/seamless.h"

#include "fx/effects/row_bands.h"
#include "fx/effects/seamless_kernels.h"

#include <algorithm>
#include <cstring>

namespace fx {

namespace {

// A fade's quotients (see seamless_kernels.h), worked out once per fade instead of once per
// channel.
class Fade
{
public:
    explicit Fade(int steps)
    {
        for (int d = -255; d <= 255; ++d)
            quotient_[d + 255] = static_cast<double>(d) / steps;
    }

    const double *quotients() const { return quotient_; }

private:
    double quotient_[511];
};

void fadeTopBand(const imaging::RowView &working, int band)
{
    if (band <= 1)
        return;
    const Fade fade(band);
    const auto fadeAcross = seamlessKernels().fadeAcross;
    const int rowBytes = 3 * working.width;
    const std::uint8_t *top = working.row(0);
    const std::uint8_t *end = working.row(band);
    // Rows 1 .. band - 1 read only rows 0 and band.
    forEachRowBand(working.width, band - 1, [&](int first, int last) {
        for (int y = first + 1; y < last + 1; ++y)
            fadeAcross(fade.quotients(), top, end, y, working.row(y), rowBytes);
    });
}

// Steps band - 1 down to 1 of each channel's fade from the first pixel to pixel W - band go
// to pixels W - band up to W - 2, all from the unchanged ends; the first pixel is copied onto
// the last.
void fadeRightBand(std::uint8_t *row, int width, int band, const Fade &fade)
{
    std::uint8_t from[3];
    std::memcpy(from, row, 3);
    std::memcpy(row + 3 * (width - 1), from, 3);
    if (band <= 1)
        return;
    std::uint8_t to[3];
    std::memcpy(to, row + 3 * (width - band), 3);
    seamlessKernels().fadeDown(fade.quotients(), from, to, band - 1, row + 3 * (width - band),
                               3 * (band - 1));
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
    forEachRowBand(width, height, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            fadeRightBand(working.row(y), width, bandWidth, rightFade);
    });
}

} // namespace fx
