#pragma once

#include "imaging/row_view.h"

namespace fx {

// Box smoothing: every pixel becomes the mean of the unchanged pixels of the square of
// side 2 * radius + 1 around it, the square cut off at the picture's edges, rounded to
// nearest with halves to even. 0 changes nothing.
void smooth(const imaging::RowView &working, int radius);

struct SmoothKernels;

namespace detail {
// smooth with the kernels of a given level, for tests.
void smoothWith(const SmoothKernels &kernels, const imaging::RowView &working, int radius);
} // namespace detail

} // namespace fx
