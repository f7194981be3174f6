/*
 * Installs the x86 wings kernels by SIMD level; below Sse2 the caller's entries stand.
 */
#include "fx/effects/wings_kernels.h"

namespace fx {

void initWingsKernelsSse2(WingsKernels &kernels);
void initWingsKernelsAvx512(WingsKernels &kernels);

void initWingsKernelsX86(WingsKernels &kernels, imaging::SimdLevel level)
{
    if (level >= imaging::SimdLevel::Sse2)
        initWingsKernelsSse2(kernels);
    // Must follow the SSE2 call: both set landColumns and moveRow, and the last assignment wins.
    if (level >= imaging::SimdLevel::Avx512)
        initWingsKernelsAvx512(kernels);
}

} // namespace fx
