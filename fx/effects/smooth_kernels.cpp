#include "fx/effects/smooth_kernels.h"

#include <bit>

namespace fx {

namespace {

template <typename Sum> void addRows(Sum *window, const std::uint16_t *sums, int n)
{
    for (int i = 0; i < n; ++i)
        window[i] = static_cast<Sum>(window[i] + sums[i]);
}

void addRowSumsPlain(void *window, const std::uint16_t *sums, int n, bool narrow)
{
    if (narrow)
        addRows(static_cast<std::uint16_t *>(window), sums, n);
    else
        addRows(static_cast<std::int32_t *>(window), sums, n);
}

// sum / count rounded to nearest with halves to even, in floats, which a whole-number
// division would make ten times slower: both operands are exact (below 2^24), the division
// is correctly rounded, and a quotient that is not a half lies at least 1 / (2 count) away
// from one, far more than the float spacing near 255, so the rounded quotient is a half
// exactly when the true one is. Adding 2^23 rounds it to a whole number, halves to even, in
// the low bits.
std::uint8_t roundedMean(std::uint32_t sum, float count)
{
    const float shifted = static_cast<float>(sum) / count + 0x1p23f;
    return static_cast<std::uint8_t>(std::bit_cast<std::uint32_t>(shifted));
}

template <typename Sum>
void slide(const SmoothStep &step, Entering entering, bool leaving, int radius,
           const SmoothDivisor &divisor)
{
    auto *const window = static_cast<Sum *>(step.window);
    if (leaving)
        for (int i = 0; i < step.n; ++i)
            window[i] = static_cast<Sum>(window[i] - step.leavingSums[i]);
    if (entering == Entering::bytes)
        rowSumsPlain(step.entering, step.n, radius, step.slot);
    const std::uint16_t *entered = entering == Entering::bytes ? step.slot : step.enteringSums;
    if (entering != Entering::none)
        addRows(window, entered, step.n);
    for (int i = 0; i < step.n; ++i)
        step.out[i]
            = roundedMean(window[i], static_cast<std::uint32_t>(divisor.rows * divisor.columns[i]));
}

void slideRowPlain(const SmoothStep &step, Entering entering, bool leaving, int radius,
                   const SmoothDivisor &divisor)
{
    if (radius <= kLargestNarrowRadius)
        slide<std::uint16_t>(step, entering, leaving, radius, divisor);
    else
        slide<std::int32_t>(step, entering, leaving, radius, divisor);
}

} // namespace

// Lane i's window runs from i - 3r to i + 3r: each lane's sum is the one three lanes back,
// plus the byte that enters at its right, less the one that left at its left.
void rowSumsPlain(const std::uint8_t *row, int n, int radius, std::uint16_t *sums)
{
    const int reach = 3 * radius;
    for (int i = 0; i < n; ++i) {
        int sum = 0;
        if (i >= 3) {
            sum = sums[i - 3] - (i - reach - 3 >= 0 ? row[i - reach - 3] : 0);
            sum += i + reach < n ? row[i + reach] : 0;
        } else {
            for (int j = i; j <= i + reach && j < n; j += 3)
                sum += row[j];
        }
        sums[i] = static_cast<std::uint16_t>(sum);
    }
}

NarrowReciprocal narrowReciprocalOf(int count)
{
    const int shift = std::bit_width(static_cast<unsigned>(count)) - 1;
    return {static_cast<std::uint16_t>(((1 << (16 + shift)) + count - 1) / count), shift};
}

SmoothKernels smoothKernelsFor(imaging::SimdLevel level)
{
    SmoothKernels kernels {rowSumsPlain, addRowSumsPlain, slideRowPlain};
#if defined(__x86_64__)
    initSmoothKernelsX86(kernels, level);
#else
    (void)level;
#endif
    return kernels;
}

const SmoothKernels &smoothKernels()
{
    static const SmoothKernels kernels = smoothKernelsFor(imaging::activeSimdLevel());
    return kernels;
}

} // namespace fx
