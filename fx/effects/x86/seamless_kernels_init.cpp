/*
 * Replaces both fade kernels from level Avx512 upward; below it the table stays unchanged.
 */
#include "fx/effects/seamless_kernels.h"

namespace fx {

void initSeamlessKernelsAvx512(SeamlessKernels &kernels);

void initSeamlessKernelsX86(SeamlessKernels &kernels, imaging::SimdLevel level)
{
    if (level >= imaging::SimdLevel::Avx512)
        initSeamlessKernelsAvx512(kernels);
}

} // namespace fx
