/*
 * Puts the row kernel from emboss_row.h, compiled here, into embossRow alone.
 */
#include "fx/effects/x86/emboss_row.h"

namespace fx {

void initPixelKernelsAvx512(PixelKernels &kernels)
{
    kernels.embossRow = embossRowVector;
}

} // namespace fx
