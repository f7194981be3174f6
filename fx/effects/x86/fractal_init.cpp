/*
 * Raises paintPoints step by step to the widest version the level admits: every setter that passes
 * its test overwrites the one before, so the tests must run from narrowest to widest.
 */
#include "fx/effects/fractal_kernels.h"

namespace fx {

void initFractalKernelsSse2(FractalKernels &kernels);
void initFractalKernelsAvx2(FractalKernels &kernels);
void initFractalKernelsAvx512(FractalKernels &kernels);
void initFractalKernelsAvx512Vbmi(FractalKernels &kernels);

void initFractalKernelsX86(FractalKernels &kernels, imaging::SimdLevel level)
{
    using imaging::SimdLevel;
    if (level >= SimdLevel::Sse2)
        initFractalKernelsSse2(kernels);
    if (level >= SimdLevel::Avx2)
        initFractalKernelsAvx2(kernels);
    if (level >= SimdLevel::Avx512)
        initFractalKernelsAvx512(kernels);
    // Must stay last, or the plain AVX-512 painter would replace this one.
    if (level >= SimdLevel::Avx512 && imaging::hasAvx512Vbmi())
        initFractalKernelsAvx512Vbmi(kernels);
}

} // namespace fx
