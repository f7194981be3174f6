/*
 * Picks the x86 smoothing kernels by SIMD level, leaving the table untouched below Sse2.
 */
#include "fx/effects/smooth_kernels.h"

namespace fx {

void initSmoothKernelsSse2(SmoothKernels &kernels);
void initSmoothKernelsAvx512(SmoothKernels &kernels);

void initSmoothKernelsX86(SmoothKernels &kernels, imaging::SimdLevel level)
{
    if (level >= imaging::SimdLevel::Sse2)
        initSmoothKernelsSse2(kernels);
    // Runs second, so whatever it sets replaces the SSE2 choice.
    if (level >= imaging::SimdLevel::Avx512)
        initSmoothKernelsAvx512(kernels);
}

} // namespace fx
