#pragma once

#include "imaging/simd_level.h"

#include <cstdint>

// The kernels of seamless's fades, one table filled once by processor level; the plain ones
// are the reference that every other level is tested against. A fade goes from `from` to
// `to` in `steps` steps; value i of it is nearest((to - from) / steps * i + from) in double
// precision, quotients[to - from + 255] holding (to - from) / steps for every difference.
namespace fx {

struct SeamlessKernels
{
    // out[k] = step i of the fade from from[k] to to[k], for k < count.
    void (*fadeAcross)(const double *quotients, const std::uint8_t *from, const std::uint8_t *to,
                       int i, std::uint8_t *out, int count);
    // Pixels whose steps count down from lastStep: out[n] = step lastStep - n / 3 of the fade
    // from from[c] to to[c], c = n % 3, for n < count.
    void (*fadeDown)(const double *quotients, const std::uint8_t *from, const std::uint8_t *to,
                     int lastStep, std::uint8_t *out, int count);
};

SeamlessKernels seamlessKernelsFor(imaging::SimdLevel level);
// The table of the level in force, filled on first use.
const SeamlessKernels &seamlessKernels();

// The reference kernels, which vector kernels also finish their tails with.
void fadeAcrossPlain(const double *quotients, const std::uint8_t *from, const std::uint8_t *to,
                     int i, std::uint8_t *out, int count);
void fadeDownPlain(const double *quotients, const std::uint8_t *from, const std::uint8_t *to,
                   int lastStep, std::uint8_t *out, int count);

#if defined(__x86_64__)
void initSeamlessKernelsX86(SeamlessKernels &kernels, imaging::SimdLevel level);
#endif

} // namespace fx
