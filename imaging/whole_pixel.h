#pragma once

#include <cstdint>
#include <cstring>

namespace imaging {

// Copies one 24-bit pixel reading all three bytes before writing any: two loads and two
// stores, where byte-by-byte copies make the compiler read again after every byte it stores
// (a byte store may alias anything). Gives the same pixels as byte copies unless the two
// pixels partly overlap.
inline void copyWholePixel(const std::uint8_t *from, std::uint8_t *to)
{
    std::uint16_t firstTwo;
    std::memcpy(&firstTwo, from, 2);
    const std::uint8_t third = from[2];
    std::memcpy(to, &firstTwo, 2);
    to[2] = third;
}

} // namespace imaging
