#pragma once

#include "imaging/row_view.h"

// fisheye itself is declared in warp.h with the other effects that move pixels about.
namespace fx {

struct FisheyeKernels;

namespace detail {
// fisheye with the kernels of a given level, for tests.
void fisheyeWith(const FisheyeKernels &kernels, const imaging::RowView &source,
                 const imaging::RowView &working, float factor);
} // namespace detail

} // namespace fx
