#include "imaging/stretch_kernels.h"

// The stretch's column offsets for processors without AVX-512.
namespace imaging {

namespace {

// The quotient stepped along exactly: each column adds 2 * sourceWidth to the numerator, so
// the division is done once instead of once per column.
void columnOffsetsSse2(int *offsets, std::int64_t first, std::int64_t count, int sourceWidth,
                       std::int64_t length, bool mirrored)
{
    const std::int64_t denominator = 2 * length;
    const std::int64_t stepQuotient = 2 * std::int64_t {sourceWidth} / denominator;
    const std::int64_t stepRest = 2 * std::int64_t {sourceWidth} % denominator;
    const std::int64_t numerator = (2 * first + 1) * sourceWidth;
    std::int64_t quotient = numerator / denominator;
    std::int64_t rest = numerator % denominator;
    for (std::int64_t d = 0; d < count; ++d) {
        const auto s = static_cast<int>(quotient);
        offsets[d] = 3 * (mirrored ? sourceWidth - 1 - s : s);
        quotient += stepQuotient;
        rest += stepRest;
        if (rest >= denominator) {
            rest -= denominator;
            ++quotient;
        }
    }
}

} // namespace

void initStretchKernelsSse2(StretchKernels &kernels)
{
    kernels.columnOffsets = columnOffsetsSse2;
}

} // namespace imaging
