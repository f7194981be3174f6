#pragma once

#include "imaging/simd_level.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// The kernels of the wings family, one table filled once by processor level; the plain ones
// are the reference that every other level is tested against. Landings are byte offsets into
// the target, 32 bits for pictures under 4 GiB; kNowhere marks a pixel that falls off it.
namespace fx {

template <typename Offset> constexpr Offset kNowhere = std::numeric_limits<Offset>::max();

// x + xS S and yS S of every column, x + xS S + xT T and y + yT T of one row.
struct WingsShifts
{
    const double *columnX;
    const double *columnY;
    double rowX;
    double rowY;
    int width;
    int height;
    std::ptrdiff_t stride;
};

// Round(value) for a value already known to be at least 0, or -1 when it lands at limit or
// beyond (the tangent terms can send it far past any picture).
long wingsLanding(double value, int limit);

// landed[x] = the offset where the pixel of column x lands: row Round|rowY + columnY[x]|,
// column Round|columnX[x] + rowX|, for x in first .. width - 1.
template <typename Offset>
void landColumnsPlain(const WingsShifts &shifts, int first, Offset *landed)
{
    for (int x = first; x < shifts.width; ++x) {
        const long newX = wingsLanding(std::fabs(shifts.columnX[x] + shifts.rowX), shifts.width);
        const long newY = wingsLanding(std::fabs(shifts.rowY + shifts.columnY[x]), shifts.height);
        landed[x] = newX >= 0 && newY >= 0 ? static_cast<Offset>(newY * shifts.stride + 3 * newX)
                                           : kNowhere<Offset>;
    }
}

// The pixels of one source row that land in the band of offsets low .. low + span - 1, copied
// there (to base + offset - low) in visiting order, from the left or from the right: the last
// write to a spot wins. Offsets below low wrap past span, as does kNowhere.
template <typename Offset>
void moveRowPlain(const std::uint8_t *from, const Offset *landed, int width, Offset low,
                  Offset span, std::uint8_t *base, bool backward)
{
    for (int i = 0; i < width; ++i) {
        const int x = backward ? width - 1 - i : i;
        const Offset at = landed[x] - low;
        if (at >= span)
            continue;
        base[at] = from[3 * x];
        base[at + 1] = from[3 * x + 1];
        base[at + 2] = from[3 * x + 2];
    }
}

struct WingsKernels
{
    void (*landColumns)(const WingsShifts &shifts, int first, std::uint32_t *landed);
    void (*moveRow)(const std::uint8_t *from, const std::uint32_t *landed, int width,
                    std::uint32_t low, std::uint32_t span, std::uint8_t *base, bool backward);
};

// The reference kernels at 32 bits, which vector kernels also finish their tails with.
void landColumnsPlain32(const WingsShifts &shifts, int first, std::uint32_t *landed);
void moveRowPlain32(const std::uint8_t *from, const std::uint32_t *landed, int width,
                    std::uint32_t low, std::uint32_t span, std::uint8_t *base, bool backward);

WingsKernels wingsKernelsFor(imaging::SimdLevel level);
// The table of the level in force, filled on first use.
const WingsKernels &wingsKernels();

#if defined(__x86_64__)
void initWingsKernelsX86(WingsKernels &kernels, imaging::SimdLevel level);
#endif

} // namespace fx
