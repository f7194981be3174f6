/*
 * Turns a seed into scaled random draws and adds them to picture bytes as signed offsets. Seeds
 * are passed by value, so a kernel does not advance its caller's seed; the caller must move on to
 * the next row's seed itself.
 */
#include "fx/effects/noise_draws.h"

#include "imaging/numeric.h"

#include <algorithm>

namespace fx {

namespace {

// RandomGenerator::next(spread) after one step of the generator; 0 draws only zeros.
std::uint32_t nextDraw(std::uint32_t &seed, int spread)
{
    seed = seed * 134775813u + 1;
    const std::uint64_t scale = spread > 0 ? static_cast<std::uint64_t>(spread) : 0;
    // The high half of the 64-bit product scales the seed to 0 .. spread - 1: a seed of 2^31 with
    // spread 10 gives 5.
    return static_cast<std::uint32_t>(seed * scale >> 32);
}

void drawOffsetsPlain(std::uint32_t seed, int spread, int count, std::int16_t *offsets)
{
    const int blocks = (count + kDrawBlock - 1) / kDrawBlock * kDrawBlock;
    for (int i = 0; i < blocks; ++i) {
        // Widened to signed before the subtraction, since an unsigned one would wrap: draw 0 with
        // spread 10 must give -5.
        const std::int64_t offset = std::int64_t {nextDraw(seed, spread)} - spread / 2;
        offsets[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(offset, -32768, 32767));
    }
}

void drawWholeNumbersPlain(std::uint32_t seed, int spread, int count, std::int32_t *draws)
{
    for (int i = 0; i < count; ++i)
        draws[i] = static_cast<std::int32_t>(nextDraw(seed, spread));
}

} // namespace

void spreadOverChannelsPlain(const std::int16_t *draws, int pixels, std::int16_t *channels)
{
    for (int x = 0; x < pixels; ++x)
        channels[3 * x] = channels[3 * x + 1] = channels[3 * x + 2] = draws[x];
}

void addOffsetsPlain(std::uint8_t *bytes, const std::int16_t *offsets, int count)
{
    // The sum is an int, so 250 + 20 reaches the clamp as 270 instead of wrapping to 14.
    for (int i = 0; i < count; ++i)
        bytes[i] = imaging::ClampByte(bytes[i] + offsets[i]);
}

NoiseKernels noiseKernelsFor(imaging::SimdLevel level)
{
    NoiseKernels kernels {drawOffsetsPlain, drawWholeNumbersPlain, spreadOverChannelsPlain,
                          addOffsetsPlain};
#if defined(__x86_64__)
    initNoiseKernelsX86(kernels, level);
#else
    (void)level;
#endif
    return kernels;
}

const NoiseKernels &noiseKernels()
{
    // Row bands may make the first call at the same time; the language runs this initialisation
    // once and makes the others wait.
    static const NoiseKernels kernels = noiseKernelsFor(imaging::activeSimdLevel());
    return kernels;
}

} // namespace fx
