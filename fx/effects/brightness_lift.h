#pragma once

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
    void liftsOf(int y, const std::uint32_t *pixels, int count, int *back) const;

private:
    std::array<int, 3 * 255 + 1> table_;
    int amount_;
    // Whether the table is (sum * amount + 382) div 765, which vectors can compute.
    bool byDivision_ = false;

    friend struct BrightnessLiftPaths;
};

// The two ways liftsOf works, open to tests.
struct BrightnessLiftPaths
{
    static void plain(const BrightnessLift &lift, int y, const std::uint32_t *pixels, int count,
                      int *back);
    // Only where hasAvx512Bw(); falls back to plain where the table is no division.
    static void avx512(const BrightnessLift &lift, int y, const std::uint32_t *pixels, int count,
                       int *back);
};

} // namespace fx
