#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

// Rows of 24-bit pixels (blue, green, red) in memory: first row at `bits`, rows `stride`
// bytes apart.
struct BgrRows
{
    std::uint8_t *bits;
    int width;
    int height;
    std::ptrdiff_t stride;
};

enum class ScaleFilter { Area, Bilinear };

// Scales `from` onto the whole of `to` with libswscale: Area averages every source pixel
// that a target pixel covers (for shrinking and enlarging pictures), Bilinear is for smooth
// enlargement of an already small picture. False when libswscale refuses the sizes.
bool scaleBgr(const BgrRows &from, const BgrRows &to, ScaleFilter filter);

} // namespace media
