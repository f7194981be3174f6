/*
 * Fills the noise table from narrowest to widest; addOffsets stays the SSE2 one at the AVX-512
 * level, whose setter leaves it alone.
 */
#include "fx/effects/noise_draws.h"

namespace fx {

void initNoiseKernelsSse2(NoiseKernels &kernels);
void initNoiseKernelsAvx512(NoiseKernels &kernels);

void initNoiseKernelsX86(NoiseKernels &kernels, imaging::SimdLevel level)
{
    if (level >= imaging::SimdLevel::Sse2)
        initNoiseKernelsSse2(kernels);
    if (level >= imaging::SimdLevel::Avx512)
        initNoiseKernelsAvx512(kernels);
}

} // namespace fx
