#include "imaging/column_gather.h"

#include "imaging/cpu_features.h"
#include "imaging/whole_pixel.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace imaging {

namespace {

constexpr int kStepPixels = 16;

std::uint64_t firstBytes(int count)
{
    return count <= 0 ? 0 : count >= 64 ? ~std::uint64_t {0} : (std::uint64_t {1} << count) - 1;
}

} // namespace

ColumnGather::ColumnGather(std::vector<int> offsets, Path path)
    : offsets_(std::move(offsets))
    , wide_(path == Path::Fastest && hasAvx512Vbmi())
{
    // Sources much farther apart than the targets (on average more than 128 bytes per 16
    // pixels) leave no step that one permutation can serve.
    const std::size_t count = offsets_.size();
    if (count > 1 && std::abs(offsets_.back() - offsets_.front()) > 8 * static_cast<long>(count))
        wide_ = false;
    if (wide_)
        planSteps();
}

void ColumnGather::copyStepsPlain(const std::uint8_t *in, std::uint8_t *out, int firstPixel,
                                  int endPixel) const
{
    out += 3 * firstPixel;
    for (int i = firstPixel; i < endPixel; ++i, out += 3)
        copyWholePixel(in + offsets_[i], out);
}

void ColumnGather::copyRow(const std::uint8_t *in, std::uint8_t *out) const
{
    copyPixels(in, out, 0, static_cast<int>(offsets_.size()));
}

void ColumnGather::copyPixels(const std::uint8_t *in, std::uint8_t *out, int first, int end) const
{
    if (!wide_) {
        copyStepsPlain(in, out, first, end);
        return;
    }
    // Steps that lie whole within the pixels asked for; the ends of the others one by one.
    const int firstStep = (first + kStepPixels - 1) / kStepPixels;
    const int endStep = end == static_cast<int>(offsets_.size()) ? static_cast<int>(steps_.size())
                                                                 : end / kStepPixels;
    if (firstStep >= endStep) {
        copyStepsPlain(in, out, first, end);
        return;
    }
    copyStepsPlain(in, out, first, firstStep * kStepPixels);
    copyStepsWide(in, out, firstStep, endStep);
    copyStepsPlain(in, out, std::min(end, endStep * kStepPixels), end);
}

// GCC 12's AVX-512 intrinsics start from self-initialised "undefined" vectors, which
// -Wmaybe-uninitialized takes for reads of unset values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Each step's permutation: byte 3 i + k takes source byte offset[i] - first + k, first being
// the step's lowest offset. A step whose pixels lie more than 128 bytes apart stays plain.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ColumnGather::planSteps()
{
    const __m512i spread = _mm512_set_epi8(
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 60, 60, 56, 56, 56, 52, 52, 52, 48, 48,
        48, 44, 44, 44, 40, 40, 40, 36, 36, 36, 32, 32, 32, 28, 28, 28, 24, 24, 24, 20, 20, 20, 16,
        16, 16, 12, 12, 12, 8, 8, 8, 4, 4, 4, 0, 0, 0);
    const __m512i byteOfPixel
        = _mm512_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0,
                          2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2,
                          1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0);
    const int count = static_cast<int>(offsets_.size());
    const int steps = (count + kStepPixels - 1) / kStepPixels;
    steps_.resize(steps);
    indices_.resize(static_cast<std::size_t>(steps) * 64);
    for (int step = 0; step < steps; ++step) {
        const int firstPixel = step * kStepPixels;
        const auto lanes
            = static_cast<__mmask16>((1u << std::min(kStepPixels, count - firstPixel)) - 1);
        const __m512i offsets = _mm512_maskz_loadu_epi32(lanes, offsets_.data() + firstPixel);
        const int lowest = _mm512_mask_reduce_min_epi32(lanes, offsets);
        const int span = _mm512_mask_reduce_max_epi32(lanes, offsets) - lowest + 3;
        Step &s = steps_[step];
        if (span > 128) {
            s.first = -1;
            continue;
        }
        s.first = lowest;
        s.lowBytes = firstBytes(span);
        s.highBytes = firstBytes(span - 64);
        const __m512i relative = _mm512_sub_epi32(offsets, _mm512_set1_epi32(lowest));
        _mm512_storeu_si512(
            indices_.data() + step * 64,
            _mm512_add_epi8(_mm512_permutexvar_epi8(spread, relative), byteOfPixel));
    }
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
ColumnGather::copyStepsWide(const std::uint8_t *in, std::uint8_t *out, int firstStep,
                            int endStep) const
{
    const int count = static_cast<int>(offsets_.size());
    for (int step = firstStep; step < endStep; ++step) {
        const int firstPixel = step * kStepPixels;
        const int pixels = std::min(kStepPixels, count - firstPixel);
        const Step &s = steps_[step];
        if (s.first < 0) {
            copyStepsPlain(in, out, firstPixel, firstPixel + pixels);
            continue;
        }
        // Masked loads read only the bytes the step names: none past the source row.
        const std::uint8_t *from = in + s.first;
        const __m512i low = _mm512_maskz_loadu_epi8(s.lowBytes, from);
        const __m512i high = _mm512_maskz_loadu_epi8(s.highBytes, from + 64);
        const __m512i index = _mm512_loadu_si512(indices_.data() + step * 64);
        _mm512_mask_storeu_epi8(out + 3 * firstPixel, firstBytes(3 * pixels),
                                _mm512_permutex2var_epi8(low, index, high));
    }
}
#pragma GCC diagnostic pop

} // namespace imaging
