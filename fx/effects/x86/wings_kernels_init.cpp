#include "fx/effects/wings_kernels.h"

namespace fx {

void initWingsKernelsAvx512(WingsKernels &kernels);

void initWingsKernelsX86(WingsKernels &kernels, imaging::SimdLevel level)
{
    if (level >= imaging::SimdLevel::Avx512)
        initWingsKernelsAvx512(kernels);
}

} // namespace fx
