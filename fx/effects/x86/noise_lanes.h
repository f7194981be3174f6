#pragma once

#include "fx/effects/noise_draws.h"
#include "fx/effects/random_jump.h"

#include <cstdint>

// What the vector draws of noise_draws_*.cpp share: the seeds of lanes 1 .. kDrawBlock steps
// on from a row's seed, and the jump of one block. Plain arrays: this header serves files
// built with vector flags only, each with its own copy.
namespace fx {
namespace {
namespace noise_lanes {

struct LaneJumps
{
    alignas(64) std::uint32_t firstMultipliers[kDrawBlock];
    alignas(64) std::uint32_t firstIncrements[kDrawBlock];
    RandomJump block;
};

constexpr LaneJumps makeLaneJumps()
{
    LaneJumps jumps {};
    for (int j = 0; j < kDrawBlock; ++j) {
        const RandomJump jump = RandomJump::steps(j + 1);
        jumps.firstMultipliers[j] = jump.multiplier;
        jumps.firstIncrements[j] = jump.increment;
    }
    jumps.block = RandomJump::steps(kDrawBlock);
    return jumps;
}

constexpr LaneJumps kLaneJumps = makeLaneJumps();

// RandomGenerator::next's scale: 0 draws only zeros.
constexpr std::uint32_t scaleOf(int spread)
{
    return static_cast<std::uint32_t>(spread > 0 ? spread : 0);
}

} // namespace noise_lanes
} // namespace
} // namespace fx
