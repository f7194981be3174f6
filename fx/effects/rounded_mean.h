#pragma once

#include <bit>
#include <cstdint>

namespace fx {

// sum / count rounded to nearest with halves to even, for count up to 2^12 and a mean of
// at most 255 (a mean of bytes). In floats: both operands are exact, the division is
// correctly rounded, and a quotient that is not a half lies at least 1 / (2 count) away from
// one, far more than the float spacing near 255, so the rounded quotient is a half exactly
// when the true one is. Adding 2^23 then rounds it to an integer, halves to even, which is
// left in the low bits.
inline std::uint8_t roundedMean(std::uint32_t sum, float count)
{
    const float shifted = static_cast<float>(static_cast<std::int32_t>(sum)) / count + 0x1p23f;
    return static_cast<std::uint8_t>(std::bit_cast<std::uint32_t>(shifted));
}

// out[i] = roundedMean(high[i] - low[i], count) for i < n, many at a time.
void roundedMeans(const std::uint32_t *high, const std::uint32_t *low, int n, float count,
                  std::uint8_t *out);

} // namespace fx
