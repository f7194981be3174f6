#pragma once

#include <cstdint>

// The noises' draws, many lanes at a time: the same values, in the same order, as calling
// RandomGenerator::next(spread) once per value, each lane jumping ahead (random_jump.h).
namespace fx {

// drawOffsets writes whole blocks of this many: round the buffer up to it.
constexpr int kDrawBlock = 32;

// offsets[i] = the (i + 1)-th draw after `seed` minus spread / 2, for i < count rounded up
// to kDrawBlock, saturated to 16 bits: beyond +-255 every offset clamps a byte alike.
void drawOffsets(std::uint32_t seed, int spread, int count, std::int16_t *offsets);

// draws[i] = the (i + 1)-th draw after `seed`, for i < count exactly: what ripple random drops
// its pixels by.
void drawWholeNumbers(std::uint32_t seed, int spread, int count, std::int32_t *draws);

// channels[3 * x + c] = draws[x] for x < pixels and every c < 3.
void spreadOverChannels(const std::int16_t *draws, int pixels, std::int16_t *channels);

// bytes[i] = ClampByte(bytes[i] + offsets[i]) for i < count.
void addOffsets(std::uint8_t *bytes, const std::int16_t *offsets, int count);

// The two ways each of them works, open to tests.
namespace detail {
void drawOffsetsSse2(std::uint32_t seed, int spread, int count, std::int16_t *offsets);
void drawWholeNumbersSse2(std::uint32_t seed, int spread, int count, std::int32_t *draws);
// Only where hasAvx512Bw().
void drawOffsetsAvx512(std::uint32_t seed, int spread, int count, std::int16_t *offsets);
void drawWholeNumbersAvx512(std::uint32_t seed, int spread, int count, std::int32_t *draws);
} // namespace detail

} // namespace fx
