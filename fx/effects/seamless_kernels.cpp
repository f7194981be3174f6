/*
 * Computes linear fades byte by byte, and fills once the table through which callers reach these
 * loops or their x86 replacements.
 */
#include "fx/effects/seamless_kernels.h"

#include "imaging/numeric.h"

namespace fx {

namespace {

std::uint8_t fadeStep(const double *quotients, int from, int to, int i)
{
    // From 10 to 20 in 4 steps the quotient is 2.5: step 1 gives 12.5, rounded to 12, and step 3
    // gives 17.5, rounded to 18.
    const double value = quotients[to - from + 255] * i + from;
    return imaging::ClampByte(static_cast<int>(imaging::roundHalfEven(value)));
}

} // namespace

void fadeAcrossPlain(const double *quotients, const std::uint8_t *from, const std::uint8_t *to,
                     int i, std::uint8_t *out, int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = fadeStep(quotients, from[k], to[k], i);
}

void fadeDownPlain(const double *quotients, const std::uint8_t *from, const std::uint8_t *to,
                   int lastStep, std::uint8_t *out, int count)
{
    // With lastStep 4, bytes 0 to 2 take step 4, bytes 3 to 5 step 3.
    for (int n = 0; n < count; ++n)
        out[n] = fadeStep(quotients, from[n % 3], to[n % 3], lastStep - n / 3);
}

SeamlessKernels seamlessKernelsFor(imaging::SimdLevel level)
{
    SeamlessKernels kernels {fadeAcrossPlain, fadeDownPlain};
#if defined(__x86_64__)
    initSeamlessKernelsX86(kernels, level);
#else
    (void)level;
#endif
    return kernels;
}

const SeamlessKernels &seamlessKernels()
{
    // Initialised once, even if several threads arrive first together; the level is not read
    // again.
    static const SeamlessKernels kernels = seamlessKernelsFor(imaging::activeSimdLevel());
    return kernels;
}

} // namespace fx
