/*
 * Builds the table of kernels for a processor level, starting from the plain 32-bit ones, and
 * keeps one table for the active level.
 */
#include "fx/effects/wings_kernels.h"

#include "imaging/numeric.h"

namespace fx {

long wingsLanding(double value, int limit)
{
    // Negated so that NaN is turned away too, and done before rounding so that no huge value
    // reaches the conversion to long.
    if (!(value < limit))
        return -1;
    const long whole = imaging::roundHalfEven(value);
    // Rounding can still reach limit: with limit 100, 99.5 becomes 100 and is dropped.
    return whole < limit ? whole : -1;
}

void landColumnsPlain32(const WingsShifts &shifts, int first, std::uint32_t *landed)
{
    landColumnsPlain(shifts, first, landed);
}

void moveRowPlain32(const std::uint8_t *from, const std::uint32_t *landed, int width,
                    std::uint32_t low, std::uint32_t span, std::uint8_t *base, bool backward)
{
    moveRowPlain(from, landed, width, low, span, base, backward);
}

WingsKernels wingsKernelsFor(imaging::SimdLevel level)
{
    WingsKernels kernels {landColumnsPlain32, moveRowPlain32};
#if defined(__x86_64__)
    initWingsKernelsX86(kernels, level);
#else
    (void)level;
#endif
    return kernels;
}

const WingsKernels &wingsKernels()
{
    static const WingsKernels kernels = wingsKernelsFor(imaging::activeSimdLevel());
    return kernels;
}

} // namespace fx
