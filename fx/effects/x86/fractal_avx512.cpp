/*
 * Sets paintPoints to the shared template, sixteen points per group.
 */
#include "fx/effects/x86/fractal_lanes.h"

namespace fx {

void initFractalKernelsAvx512(FractalKernels &kernels)
{
    kernels.paintPoints = paintPointsLanes<8, 2>;
}

} // namespace fx
