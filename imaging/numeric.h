#pragma once

#include <cmath>
#include <cstdint>

namespace imaging {

// Limits a whole number to a channel value.
constexpr std::uint8_t ClampByte(int value)
{
    return value > 255 ? 255 : (value < 0 ? 0 : static_cast<std::uint8_t>(value));
}

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Relies on the default floating-point rounding mode, which nothing in the program changes.
inline long roundHalfEven(long double value)
{
    return std::lrint(value);
}

inline long roundHalfEven(double value)
{
    return std::lrint(value);
}

} // namespace imaging
