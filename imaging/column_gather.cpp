#include "imaging/column_gather.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace imaging {

ColumnGather::ColumnGather(std::vector<int> offsets, Path path, const StretchKernels &kernels)
    : offsets_(std::move(offsets))
    , kernels_(kernels)
    , wide_(path == Path::Fastest && kernels.planGather)
{
    // Sources much farther apart than the targets (on average more than 128 bytes per 16
    // pixels) leave no step that one permutation can serve.
    const std::size_t count = offsets_.size();
    if (count > 1 && std::abs(offsets_.back() - offsets_.front()) > 8 * static_cast<long>(count))
        wide_ = false;
    if (!wide_)
        return;
    steps_.resize((count + kGatherStepPixels - 1) / kGatherStepPixels);
    indices_.resize(steps_.size() * 64);
    kernels_.planGather(offsets_.data(), static_cast<int>(count), steps_.data(), indices_.data());
}

void ColumnGather::copyRow(const std::uint8_t *in, std::uint8_t *out) const
{
    copyPixels(in, out, 0, static_cast<int>(offsets_.size()));
}

void ColumnGather::copyPixels(const std::uint8_t *in, std::uint8_t *out, int first, int end) const
{
    if (!wide_) {
        gatherPixelsPlain(in, out, offsets_.data(), first, end);
        return;
    }
    // Steps that lie whole within the pixels asked for; the ends of the others one by one.
    const int count = static_cast<int>(offsets_.size());
    const int firstStep = (first + kGatherStepPixels - 1) / kGatherStepPixels;
    const int endStep = end == count ? static_cast<int>(steps_.size()) : end / kGatherStepPixels;
    if (firstStep >= endStep) {
        gatherPixelsPlain(in, out, offsets_.data(), first, end);
        return;
    }
    gatherPixelsPlain(in, out, offsets_.data(), first, firstStep * kGatherStepPixels);
    kernels_.gatherSteps(in, out, offsets_.data(), count, steps_.data(), indices_.data(), firstStep,
                         endStep);
    gatherPixelsPlain(in, out, offsets_.data(), std::min(end, endStep * kGatherStepPixels), end);
}

} // namespace imaging
