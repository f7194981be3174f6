#pragma once

#include <cstdint>

#include <immintrin.h>

// AVX-512 VBMI building blocks for the per-pixel kernels, for files built with its flags: a
// 256-entry byte table held in registers, and 64 pixels of blue, green, red bytes taken
// apart into one register per channel and put back.
// Each file gets its own copy (an unnamed namespace): none may be shared with other code.
namespace fx {
namespace {
namespace planes {

struct ByteTable
{
    __m512i quarters[4];
};

inline ByteTable loadTable(const std::uint8_t *table)
{
    ByteTable loaded;
    for (int q = 0; q < 4; ++q)
        loaded.quarters[q] = _mm512_loadu_si512(table + 64 * q);
    return loaded;
}

// table[v] for every byte v: one two-register permute looks up the low half, one the high
// half, and each byte's top bit picks between them.
inline __m512i lookUp(__m512i values, const ByteTable &table)
{
    const __m512i low = _mm512_permutex2var_epi8(table.quarters[0], values, table.quarters[1]);
    const __m512i high = _mm512_permutex2var_epi8(table.quarters[2], values, table.quarters[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(values), low, high);
}

// 64 pixels: three registers of bytes, or one register per channel.
struct Pixels
{
    __m512i bytes[3];
};
struct Planes
{
    __m512i channel[3];
};

namespace detail {

// A plain array, not std::array: this header's functions are built with vector flags only.
struct Indices
{
    std::uint8_t at[64];
};

// Byte j of plane c comes from byte 3j + c of the pixels: the first two registers by a
// two-register permute, the third by a masked one.
constexpr Indices planeIndices(int channel)
{
    Indices indices {};
    for (int j = 0; j < 64; ++j)
        indices.at[j] = static_cast<std::uint8_t>((3 * j + channel) % 128);
    return indices;
}
constexpr std::uint64_t fromThirdRegister(int channel)
{
    std::uint64_t mask = 0;
    for (int j = 0; j < 64; ++j)
        if (3 * j + channel >= 128)
            mask |= std::uint64_t {1} << j;
    return mask;
}

// Byte m of pixel register k is channel p % 3 of pixel p / 3, p = 64k + m: blue and green
// by a two-register permute, red by a masked one.
constexpr Indices pixelIndices(int k)
{
    Indices indices {};
    for (int m = 0; m < 64; ++m) {
        const int p = 64 * k + m;
        indices.at[m] = static_cast<std::uint8_t>(p / 3 + (p % 3 == 1 ? 64 : 0));
    }
    return indices;
}
inline constexpr Indices kPlaneIndices[3] = {planeIndices(0), planeIndices(1), planeIndices(2)};
inline constexpr std::uint64_t kFromThirdRegister[3]
    = {fromThirdRegister(0), fromThirdRegister(1), fromThirdRegister(2)};
inline constexpr Indices kPixelIndices[3] = {pixelIndices(0), pixelIndices(1), pixelIndices(2)};

} // namespace detail

// Which bytes of pixel register k belong to channel c.
constexpr std::uint64_t channelBytes(int k, int channel)
{
    std::uint64_t mask = 0;
    for (int m = 0; m < 64; ++m)
        if ((64 * k + m) % 3 == channel)
            mask |= std::uint64_t {1} << m;
    return mask;
}

// kChannelBytes[c][k] = channelBytes(k, c), worked out when compiling.
inline constexpr std::uint64_t kChannelBytes[3][3] = {
    {channelBytes(0, 0), channelBytes(1, 0), channelBytes(2, 0)},
    {channelBytes(0, 1), channelBytes(1, 1), channelBytes(2, 1)},
    {channelBytes(0, 2), channelBytes(1, 2), channelBytes(2, 2)},
};

// Bytes picked from three registers: from the first two by `indices` (bit 6 choosing the
// second), from the third by the low six bits where `fromThird` is set.
inline __m512i pickFromThree(const __m512i (&from)[3], const detail::Indices &indices,
                             std::uint64_t fromThird)
{
    const __m512i picks = _mm512_loadu_si512(indices.at);
    return _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(from[0], picks, from[1]),
                                        _cvtu64_mask64(fromThird), picks, from[2]);
}

inline Planes split(const Pixels &pixels)
{
    Planes planes;
    for (int c = 0; c < 3; ++c)
        planes.channel[c]
            = pickFromThree(pixels.bytes, detail::kPlaneIndices[c], detail::kFromThirdRegister[c]);
    return planes;
}

inline Pixels join(const Planes &planes)
{
    Pixels pixels;
    for (int k = 0; k < 3; ++k)
        pixels.bytes[k]
            = pickFromThree(planes.channel, detail::kPixelIndices[k], kChannelBytes[2][k]);
    return pixels;
}

// Each pixel's byte of `plane` in all three of its channels.
inline Pixels spread(__m512i plane)
{
    Pixels pixels;
    for (int k = 0; k < 3; ++k)
        pixels.bytes[k]
            = _mm512_permutexvar_epi8(_mm512_loadu_si512(detail::kPixelIndices[k].at), plane);
    return pixels;
}

inline Pixels loadPixels(const std::uint8_t *from)
{
    return {
        {_mm512_loadu_si512(from), _mm512_loadu_si512(from + 64), _mm512_loadu_si512(from + 128)}};
}

inline void storePixels(std::uint8_t *to, const Pixels &pixels)
{
    for (int k = 0; k < 3; ++k)
        _mm512_storeu_si512(to + 64 * k, pixels.bytes[k]);
}

} // namespace planes
} // namespace
} // namespace fx
