#include "fx/effects/noise.h"

#include "fx/effects/noise_draws.h"
#include "fx/effects/random_jump.h"
#include "fx/effects/row_bands.h"

#include <cstdint>
#include <vector>

namespace fx {

namespace {

// Adds drawsPerRow draws to every row, the draws of a row following those of the row above,
// and leaves the generator where drawing them one by one would. A band of rows jumps to
// its own first seed, so the bands run side by side with the same draws as one core.
template <class AddRow>
void addNoise(const imaging::RowView &working, int spread, int drawsPerRow,
              imaging::RandomGenerator &random, const AddRow &addRow)
{
    const std::uint32_t start = random.seed();
    const RandomJump rowJump = RandomJump::steps(static_cast<std::uint64_t>(drawsPerRow));
    forEachRowBand(working.width, working.height, [&](int firstRow, int endRow) {
        std::vector<std::int16_t> offsets((drawsPerRow + kDrawBlock - 1) / kDrawBlock * kDrawBlock);
        std::uint32_t seed
            = RandomJump::steps(static_cast<std::uint64_t>(firstRow) * drawsPerRow)(start);
        for (int y = firstRow; y < endRow; ++y, seed = rowJump(seed)) {
            noiseKernels().drawOffsets(seed, spread, drawsPerRow, offsets.data());
            addRow(working.row(y), offsets.data());
        }
    });
    random.setSeed(
        RandomJump::steps(static_cast<std::uint64_t>(working.height) * drawsPerRow)(start));
}

} // namespace

void colorNoise(const imaging::RowView &working, int spread, imaging::RandomGenerator &random)
{
    const int rowBytes = 3 * working.width;
    addNoise(working, spread, rowBytes, random,
             [rowBytes](std::uint8_t *row, const std::int16_t *offsets) {
                 noiseKernels().addOffsets(row, offsets, rowBytes);
             });
}

void monoNoise(const imaging::RowView &working, int spread, imaging::RandomGenerator &random)
{
    const int width = working.width;
    addNoise(working, spread, width, random,
             [width](std::uint8_t *row, const std::int16_t *offsets) {
                 // Each pixel's one draw spread over its three channels.
                 thread_local std::vector<std::int16_t> channels;
                 channels.resize(3 * static_cast<std::size_t>(width));
                 noiseKernels().spreadOverChannels(offsets, width, channels.data());
                 noiseKernels().addOffsets(row, channels.data(), 3 * width);
             });
}

} // namespace fx
