/*
 * Fills the kernel table from the lowest level upward; the order matters, since each later set
 * overwrites entries of the one before.
 */
#include "fx/effects/pixel_kernels.h"

namespace fx {

void initPixelKernelsSse2(PixelKernels &kernels);
void initPixelKernelsAvx512(PixelKernels &kernels);
void initPixelKernelsAvx512Vbmi(PixelKernels &kernels);

void initPixelKernelsX86(PixelKernels &kernels, imaging::SimdLevel level)
{
    if (level < imaging::SimdLevel::Sse2)
        return;
    initPixelKernelsSse2(kernels);
    if (level < imaging::SimdLevel::Avx512)
        return;
    initPixelKernelsAvx512(kernels);
    // Asked separately, as the Avx512 level alone does not imply VBMI.
    if (imaging::hasAvx512Vbmi())
        initPixelKernelsAvx512Vbmi(kernels);
}

} // namespace fx
