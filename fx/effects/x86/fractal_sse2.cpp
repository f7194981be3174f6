/*
 * Sets paintPoints to the shared template, four points per group.
 */
#include "fx/effects/x86/fractal_lanes.h"

namespace fx {

void initFractalKernelsSse2(FractalKernels &kernels)
{
    kernels.paintPoints = paintPointsLanes<2, 2>;
}

} // namespace fx
