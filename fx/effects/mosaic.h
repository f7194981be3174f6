#pragma once

#include "imaging/row_view.h"

namespace fx {

// Blocks of block x block pixels from the top-left corner, cut off at the right and bottom
// edges, each filled with the unchanged colour of its top-left pixel.
void mosaic(const imaging::RowView &working, int block);

} // namespace fx
