#pragma once

#include <cstdint>

namespace imaging {

// The program's one pseudo-random generator: a 32-bit linear congruential generator that
// starts from seed 0, so every run of the program repeats the same sequence until
// Randomize() reseeds it from the clock.
class RandomGenerator
{
public:
    // A uniform whole number in 0 .. n - 1 (0 when n <= 0).
    int next(int n)
    {
        seed_ = seed_ * 134775813u + 1u;
        if (n <= 0)
            return 0;
        return static_cast<int>((static_cast<std::uint64_t>(seed_) * static_cast<std::uint32_t>(n))
                                >> 32);
    }

    std::uint32_t seed() const { return seed_; }
    void setSeed(std::uint32_t seed) { seed_ = seed; }

private:
    std::uint32_t seed_ = 0;
};

RandomGenerator &processRandom();

// Shorthands for the process-wide generator.
inline int Random(int n)
{
    return processRandom().next(n);
}

// Reseeds a generator (the process-wide one unless named) from the clock.
void Randomize(RandomGenerator &generator = processRandom());

} // namespace imaging
