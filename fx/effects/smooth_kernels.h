#pragma once

#include "imaging/simd_level.h"

#include <cstdint>

// The kernels of box smoothing, one table filled once by processor level; the plain ones are
// the reference that every other level is tested against. A row of n bytes (3 per pixel) has
// "row sums": lane i holds row[i - 3r] + ... + row[i + 3r] in steps of 3 (one channel), the
// window cut off at the row's ends, at most 41 * 255. Window sums add the row sums of the
// window's rows: 16 bits wide up to radius kLargestNarrowRadius (11 * 11 * 255), else 32.
namespace fx {

constexpr int kLargestNarrowRadius = 5;

// Where the row entering the window comes from: its bytes (its row sums are made and take
// the slot of the leaving row), its row sums made before, or nowhere (past the bottom).
enum class Entering { bytes, sums, none };

// One output row.
struct SmoothStep
{
    const std::uint8_t *entering; // where Entering::bytes
    const std::uint16_t *enteringSums; // where Entering::sums
    const std::uint16_t *leavingSums; // where a row leaves; may be slot
    std::uint16_t *slot; // takes the entering row's sums where Entering::bytes
    void *window; // window sums: 16-bit where narrow, else 32-bit
    int n;
    std::uint8_t *out;
};

// What the window sums are divided by: rows * columns[i] at lane i.
struct SmoothDivisor
{
    const float *columns; // columns in each lane's window
    float rows; // rows in the window
};

struct SmoothKernels
{
    void (*rowSums)(const std::uint8_t *row, int n, int radius, std::uint16_t *sums);
    // window[i] += sums[i] for i < n.
    void (*addRowSums)(void *window, const std::uint16_t *sums, int n, bool narrow);
    // Slides the window sums down (adds the entering row's sums, takes away the leaving one's
    // where `leaving`, read before the entering row's take the slot), then out[i] = the window sum
    // divided by its count, rounded to nearest with halves to even. Narrow is radius <=
    // kLargestNarrowRadius.
    void (*slideRow)(const SmoothStep &step, Entering entering, bool leaving, int radius,
                     const SmoothDivisor &divisor);
};

SmoothKernels smoothKernelsFor(imaging::SimdLevel level);
// The reference row sums, which vector kernels also fall back on.
void rowSumsPlain(const std::uint8_t *row, int n, int radius, std::uint16_t *sums);
// The table of the level in force, filled on first use.
const SmoothKernels &smoothKernels();

// For an odd count c up to kLargestNarrowCount, whose means never fall on a half: the
// rounded mean of a sum up to 255 c is ((sum + (c - 1) / 2) * magic >> 16) >> shift, in
// 16-bit lanes. (With s = floor(log2 c) and m = ceil(2^(16 + s) / c), below 2^16 as c is no
// power of two, e = m c - 2^(16 + s) < c, and floor(k m / 2^(16 + s)) = floor(k / c) whenever
// k e < 2^(16 + s); for k <= 255.5 c that holds as 255.5 c (c - 1) < 2^15 c <= 2^(16 + s)
// once c <= 129.)
constexpr int kLargestNarrowCount = 129;
struct NarrowReciprocal
{
    std::uint16_t magic;
    int shift;
};
NarrowReciprocal narrowReciprocalOf(int count);

#if defined(__x86_64__)
void initSmoothKernelsX86(SmoothKernels &kernels, imaging::SimdLevel level);
#endif

} // namespace fx
