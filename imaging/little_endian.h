#pragma once

#include <cstdint>

namespace imaging {

// Little-endian fields of the bitmap headers.
inline void putLe16(std::uint8_t *at, unsigned value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void putLe32(std::uint8_t *at, std::uint32_t value)
{
    putLe16(at, value & 0xffff);
    putLe16(at + 2, value >> 16);
}

} // namespace imaging
