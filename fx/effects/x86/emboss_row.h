#pragma once

#include "fx/effects/pixel_kernels.h"

#include <cstring>

// The emboss row in generic 64-byte vectors, which each ISA file's flags lower to its own
// registers.
namespace fx {

namespace {

using U8x64 = std::uint8_t __attribute__((vector_size(64)));

// The floor of the mean of row[i] and ~below[i], taken within bytes as (a & b) + ((a ^ b) >> 1).
void embossRowVector(std::uint8_t *__restrict row, const std::uint8_t *__restrict below, int count)
{
    int i = 0;
    for (; i + 64 <= count; i += 64) {
        U8x64 a;
        U8x64 b;
        std::memcpy(&a, row + i, sizeof a);
        std::memcpy(&b, below + i, sizeof b);
        b = ~b;
        const U8x64 mean = (a & b) + ((a ^ b) >> 1);
        std::memcpy(row + i, &mean, sizeof mean);
    }
    embossRowPlain(row + i, below + i, count - i);
}

} // namespace

} // namespace fx
