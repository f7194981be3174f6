/*
 * Derives a whole-number scale from a frame rate by integer division, choosing the rounding from
 * twice the remainder.
 */
#include "compose/stream_timing.h"

namespace compose {

std::uint32_t streamScale(std::int32_t framesPerSecond)
{
    const std::uint32_t whole = 1000u / std::uint32_t(framesPerSecond);
    const std::uint32_t twiceRest = 2u * (1000u % std::uint32_t(framesPerSecond));
    const std::uint32_t divisor = std::uint32_t(framesPerSecond);
    // For 16, whole is 62 and twiceRest equals the divisor; 62 is even, so it stays.
    if (twiceRest > divisor || (twiceRest == divisor && whole % 2 == 1))
        return whole + 1;
    return whole;
}

} // namespace compose
