/*
 * Steps through a buffer that it neither owns nor copies, with a failure flag that stays set, so a
 * caller can read a whole structure and test good() once at the end.
 */
#pragma once

#include "vfw/avifile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vfw {

// Little-endian fields from a buffer; reading past its end yields zeros and clears good().
class ByteReader
{
public:
    ByteReader(const std::uint8_t *data, std::size_t size)
        : data(data)
        , length(size)
    { }

    std::uint8_t u8() { return std::uint8_t(take(1)); }
    std::uint16_t u16() { return std::uint16_t(take(2)); }
    std::uint32_t u32() { return std::uint32_t(take(4)); }
    std::uint64_t u64() { return take(8); }
    std::int16_t i16() { return std::int16_t(u16()); }
    void skip(std::size_t count)
    {
        // `position` never passes `length`, so this subtraction cannot wrap, as position + count
        // could.
        if (count > length - position) {
            ok = false;
            position = length;
        } else {
            position += count;
        }
    }
    std::size_t remaining() const { return length - position; }
    bool good() const { return ok; }

private:
    // `count` is at most 8. With 3 bytes left, u32() gives 0 and moves to the end, so a following
    // u8() fails too.
    std::uint64_t take(std::size_t count)
    {
        if (count > length - position) {
            ok = false;
            position = length;
            return 0;
        }
        std::uint64_t value = 0;
        std::memcpy(&value, data + position, count);
        position += count;
        return value;
    }

    const std::uint8_t *data;
    std::size_t length;
    std::size_t position = 0;
    bool ok = true;
};

// The array size admits only literals of four characters plus the terminator.
inline FOURCC fourccOf(const char (&text)[5])
{
    return mmioFOURCC(text[0], text[1], text[2], text[3]);
}

} // namespace vfw
