/*
 * Sets paintPoints to the shared template, eight points per group.
 */
#include "fx/effects/x86/fractal_lanes.h"

namespace fx {

void initFractalKernelsAvx2(FractalKernels &kernels)
{
    kernels.paintPoints = paintPointsLanes<4, 2>;
}

} // namespace fx
