#pragma once

#include "fx/effects/column_kernels.h"

#include <array>
#include <cstdint>

namespace fx {

// How far brightness map lifts a pixel: Round(sum of its channels / 3 / 255 * amount).
class BrightnessLift
{
public:
    explicit BrightnessLift(int amount);

    // back[i] = the lift of pixels[i] (blue, green, red in its low three bytes), or 0 where the
    // pixel, on row y, would rise above the top row and so stays.
    void liftsOf(int y, const std::uint32_t *pixels, int count, int *back) const
    {
        columnKernels().lifts(table(), y, pixels, count, back);
    }

    LiftTable table() const { return {table_.data(), amount_, byDivision_}; }

private:
    std::array<int, 3 * 255 + 1> table_;
    int amount_;
    // Whether the table is (sum * amount + 382) div 765, which vectors can compute.
    bool byDivision_ = false;
};

} // namespace fx
