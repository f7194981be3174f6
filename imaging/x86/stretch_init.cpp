/*
 * Fills the stretch table for x86-64 from the lowest level up, so a higher level's kernel replaces
 * the one set before it.
 */
#include "imaging/stretch_kernels.h"

namespace imaging {

void initStretchKernelsSse2(StretchKernels &kernels);
void columnOffsetsAvx512(int *offsets, std::int64_t first, std::int64_t count, int sourceWidth,
                         std::int64_t length, bool mirrored);
void planGatherAvx512Vbmi(const int *offsets, int count, GatherStep *steps, std::uint8_t *indices);
void gatherStepsAvx512Vbmi(const std::uint8_t *in, std::uint8_t *out, const int *offsets, int count,
                           const GatherStep *steps, const std::uint8_t *indices, int firstStep,
                           int endStep);

void initStretchKernelsX86(StretchKernels &kernels, SimdLevel level)
{
    if (level < SimdLevel::Sse2)
        return;
    initStretchKernelsSse2(kernels);
    if (level < SimdLevel::Avx512)
        return;
    kernels.columnOffsets = columnOffsetsAvx512;
    // VBMI is asked for separately from the level. The plan and gather entries are set together,
    // since the gather reads the steps and indices the plan writes.
    if (hasAvx512Vbmi()) {
        kernels.planGather = planGatherAvx512Vbmi;
        kernels.gatherSteps = gatherStepsAvx512Vbmi;
    }
}

} // namespace imaging
