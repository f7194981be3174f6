/*
 * Fills the kernel table from the lowest level up, later sets overwriting earlier entries; below
 * SSE2 the table stays as it came.
 */
#include "fx/effects/column_kernels.h"

namespace fx {

void initColumnKernelsSse2(ColumnKernels &kernels);
void initColumnKernelsAvx512(ColumnKernels &kernels);
void initColumnKernelsAvx512Vbmi(ColumnKernels &kernels);

void initColumnKernelsX86(ColumnKernels &kernels, imaging::SimdLevel level)
{
    if (level < imaging::SimdLevel::Sse2)
        return;
    initColumnKernelsSse2(kernels);
    if (level < imaging::SimdLevel::Avx512)
        return;
    // Replaces only lifts; the column and strip kernels stay SSE2 unless VBMI is present.
    initColumnKernelsAvx512(kernels);
    if (imaging::hasAvx512Vbmi())
        initColumnKernelsAvx512Vbmi(kernels);
}

} // namespace fx
