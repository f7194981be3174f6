#pragma once

#include "imaging/row_view.h"

namespace fx {

// Box smoothing: every pixel becomes the mean of the unchanged pixels of the square of
// side 2 * radius + 1 around it, the square cut off at the picture's edges, rounded to
// nearest with halves to even. 0 changes nothing.
void smooth(const imaging::RowView &working, int radius);

// The ways smooth works, open to tests; the AVX-512 one only where hasAvx512Bw().
namespace detail {
void smoothPlain(const imaging::RowView &working, int radius);
void smoothAvx512(const imaging::RowView &working, int radius);
} // namespace detail

} // namespace fx
