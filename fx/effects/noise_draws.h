#pragma once

#include "imaging/simd_level.h"

#include <cstdint>

// The noises' draws, many lanes at a time: the same values, in the same order, as calling
// RandomGenerator::next(spread) once per value, each lane jumping ahead (random_jump.h). One
// table of kernels filled once by processor level; the plain kernels are the reference that
// every other level is tested against.
namespace fx {

// drawOffsets writes whole blocks of this many: round the buffer up to it.
constexpr int kDrawBlock = 32;

struct NoiseKernels
{
    // offsets[i] = the (i + 1)-th draw after `seed` minus spread / 2, for i < count rounded up
    // to kDrawBlock, saturated to 16 bits: beyond +-255 every offset clamps a byte alike.
    void (*drawOffsets)(std::uint32_t seed, int spread, int count, std::int16_t *offsets);
    // draws[i] = the (i + 1)-th draw after `seed`, for i < count exactly: what ripple random
    // drops its pixels by.
    void (*drawWholeNumbers)(std::uint32_t seed, int spread, int count, std::int32_t *draws);
    // channels[3 * x + c] = draws[x] for x < pixels and every c < 3.
    void (*spreadOverChannels)(const std::int16_t *draws, int pixels, std::int16_t *channels);
    // bytes[i] = ClampByte(bytes[i] + offsets[i]) for i < count.
    void (*addOffsets)(std::uint8_t *bytes, const std::int16_t *offsets, int count);
};

NoiseKernels noiseKernelsFor(imaging::SimdLevel level);
// The table of the level in force, filled on first use.
const NoiseKernels &noiseKernels();

// The reference kernels, which vector kernels also finish their tails with.
void spreadOverChannelsPlain(const std::int16_t *draws, int pixels, std::int16_t *channels);
void addOffsetsPlain(std::uint8_t *bytes, const std::int16_t *offsets, int count);

#if defined(__x86_64__)
void initNoiseKernelsX86(NoiseKernels &kernels, imaging::SimdLevel level);
#endif

} // namespace fx
