#pragma once

#include "imaging/simd_level.h"

#include <cstdint>

// The kernels of the per-pixel effects (channel tables, filters, tone, emboss), one table
// filled once by processor level. Rows are blue, green, red bytes; the plain kernels are the
// reference that every other level is tested against.
namespace fx {

struct PixelKernels
{
    // out[i] = table[in[i]] for i < count; in may be out.
    void (*lookUp)(const std::uint8_t *in, std::uint8_t *out, int count, const std::uint8_t *table);
    // Channel `tested` of each of the width pixels becomes mask[its value]; the two others
    // become 0 where clear.
    void (*filterChannel)(std::uint8_t *px, int width, int tested, bool clear,
                          const std::uint8_t *mask);
    // Every channel v of the width pixels becomes ClampByte(g + (v - g) * amount / 255), g
    // being the mean of the pixel's three (truncated).
    void (*saturate)(std::uint8_t *px, int width, int amount);
    // Pixels whose mean (truncated) exceeds threshold get every bit flipped on the way from in
    // to out; the others are copied.
    void (*solarize)(const std::uint8_t *in, std::uint8_t *out, int width, int threshold);
    // row[i] = (row[i] + 255 - below[i]) / 2 for i < count.
    void (*embossRow)(std::uint8_t *row, const std::uint8_t *below, int count);
};

PixelKernels pixelKernelsFor(imaging::SimdLevel level);
// The table of the level in force, filled on first use.
const PixelKernels &pixelKernels();

// The reference kernels, which vector kernels also finish their rows' tails with.
void lookUpPlain(const std::uint8_t *in, std::uint8_t *out, int count, const std::uint8_t *table);
void filterChannelPlain(std::uint8_t *px, int width, int tested, bool clear,
                        const std::uint8_t *mask);
void saturatePlain(std::uint8_t *px, int width, int amount);
void solarizePlain(const std::uint8_t *in, std::uint8_t *out, int width, int threshold);
void embossRowPlain(std::uint8_t *row, const std::uint8_t *below, int count);

#if defined(__x86_64__)
void initPixelKernelsX86(PixelKernels &kernels, imaging::SimdLevel level);
#endif

} // namespace fx
