#pragma once

#include <cstdint>

namespace fx {

// n steps of the program's generator (seed -> seed * 134775813 + 1, modulo 2^32) make again
// one step of the same form, seed -> seed * multiplier + increment, found in O(log n) by
// composing squares: so any row can find the seed it starts from without drawing the rows
// above it.
struct RandomJump
{
    std::uint32_t multiplier = 1;
    std::uint32_t increment = 0;

    static constexpr std::uint32_t kStepMultiplier = 134775813u;

    constexpr std::uint32_t operator()(std::uint32_t seed) const
    {
        return seed * multiplier + increment;
    }

    // This jump followed by `then`.
    constexpr RandomJump followedBy(const RandomJump &then) const
    {
        return {then.multiplier * multiplier, then.multiplier * increment + then.increment};
    }

    static constexpr RandomJump steps(std::uint64_t count)
    {
        RandomJump result;
        RandomJump power {kStepMultiplier, 1u};
        for (; count; count >>= 1, power = power.followedBy(power))
            if (count & 1)
                result = result.followedBy(power);
        return result;
    }
};

} // namespace fx
