#pragma once

#include "imaging/row_view.h"

#include <cstdint>

namespace fx {

// Box smoothing: every pixel becomes the mean of the unchanged pixels of the square of
// side 2 * radius + 1 around it, the square cut off at the picture's edges, rounded to
// nearest with halves to even. 0 changes nothing.
void smooth(const imaging::RowView &working, int radius);

// The ways smooth works, open to tests; the AVX-512 one only where hasAvx512Bw().
namespace detail {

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

void smoothPlain(const imaging::RowView &working, int radius);
void smoothAvx512(const imaging::RowView &working, int radius);
} // namespace detail

} // namespace fx
