#include "fx/effects/noise.h"

#include "imaging/numeric.h"
#include "imaging/random.h"

#include <cstdint>
#include <vector>

namespace fx {

namespace {

using imaging::ClampByte;

// The generator's draws for a whole row at once: the same values, in the same order, as
// calling next(spread) once per value, but four interleaved steps at a time (each one
// jumps four steps ahead), so the multiplications no longer wait on each other.
class RowDraws
{
public:
    RowDraws(imaging::RandomGenerator &generator, int spread, int count)
        : generator_(generator)
        , spread_(static_cast<std::uint32_t>(spread > 0 ? spread : 0))
        , draws_(count)
    { }

    const std::vector<int> &next()
    {
        const int count = static_cast<int>(draws_.size());
        if (count == 0)
            return draws_;
        std::uint32_t lane[kLanes];
        std::uint32_t seed = generator_.seed();
        for (auto &value : lane)
            value = seed = seed * kMultiplier + 1u;
        int i = 0;
        for (; i + kLanes <= count; i += kLanes)
            for (int j = 0; j < kLanes; ++j) {
                draws_[i + j] = scale(lane[j]);
                seed = lane[j];
                lane[j] = lane[j] * kJumpMultiplier + kJumpIncrement;
            }
        for (int j = 0; i + j < count; ++j) {
            draws_[i + j] = scale(lane[j]);
            seed = lane[j];
        }
        generator_.setSeed(seed);
        return draws_;
    }

private:
    static constexpr int kLanes = 4;
    static constexpr std::uint32_t kMultiplier = 134775813u;
    static constexpr std::uint32_t kJumpMultiplier
        = kMultiplier * kMultiplier * kMultiplier * kMultiplier;
    static constexpr std::uint32_t kJumpIncrement
        = kMultiplier * kMultiplier * kMultiplier + kMultiplier * kMultiplier + kMultiplier + 1u;

    int scale(std::uint32_t seed) const
    {
        return static_cast<int>((static_cast<std::uint64_t>(seed) * spread_) >> 32);
    }

    imaging::RandomGenerator &generator_;
    std::uint32_t spread_;
    std::vector<int> draws_;
};

} // namespace

// Both noises stay on one core: every pixel takes the next draws of one generator
// sequence, so a row cannot start before the rows above it have drawn theirs.
void colorNoise(const imaging::RowView &working, int spread, imaging::RandomGenerator &random)
{
    const int half = spread / 2;
    const int rowBytes = 3 * working.width;
    RowDraws draws(random, spread, rowBytes);
    for (int y = 0; y < working.height; ++y) {
        const int *__restrict r = draws.next().data();
        std::uint8_t *__restrict px = working.row(y);
        for (int i = 0; i < rowBytes; ++i)
            px[i] = ClampByte(px[i] + r[i] - half);
    }
}

void monoNoise(const imaging::RowView &working, int spread, imaging::RandomGenerator &random)
{
    const int half = spread / 2;
    const int width = working.width;
    RowDraws draws(random, spread, width);
    for (int y = 0; y < working.height; ++y) {
        const int *__restrict r = draws.next().data();
        std::uint8_t *__restrict px = working.row(y);
        for (int x = 0; x < width; ++x, px += 3)
            for (int c = 0; c < 3; ++c)
                px[c] = ClampByte(px[c] + r[x] - half);
    }
}

} // namespace fx
