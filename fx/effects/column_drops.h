#pragma once

#include "imaging/row_view.h"

namespace fx {

// Moves pixels down their own column, in place: in columns first .. end - 1, the pixel of
// row y takes the pixel drops[x] rows above it wherever that row lies among the rows that
// move (firstSource .. lastSource, none if empty); every other pixel stays. Each drop lies
// in 0 .. height - 1, 0 <= firstSource and lastSource < height.
void dropColumns(const imaging::RowView &working, const int *drops, int firstSource, int lastSource,
                 int first, int end);

} // namespace fx
