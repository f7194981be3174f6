/*
 * Installs the AVX-512 VBMI fisheye kernels when the level and hasAvx512Vbmi both allow, else
 * changes nothing.
 */
#include "fx/effects/fisheye_kernels.h"

namespace fx {

void initFisheyeKernelsAvx512Vbmi(FisheyeKernels &kernels);

void initFisheyeKernelsX86(FisheyeKernels &kernels, imaging::SimdLevel level)
{
    if (level >= imaging::SimdLevel::Avx512 && imaging::hasAvx512Vbmi())
        initFisheyeKernelsAvx512Vbmi(kernels);
}

} // namespace fx
