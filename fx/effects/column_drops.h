#pragma once

#include "imaging/row_view.h"

namespace fx {

// Moves pixels down their own column, in place: in columns first .. end - 1, the pixel of
// row y takes the pixel drops[x] rows above it wherever that row lies among the rows that
// move (firstSource .. lastSource, none if empty); every other pixel stays. Each drop lies
// in 0 .. height - 1, 0 <= firstSource and lastSource < height.
void dropColumns(const imaging::RowView &working, const int *drops, int firstSource, int lastSource,
                 int first, int end);

namespace detail {

// The two ways dropColumns works, open to tests. The AVX-512 one only where
// hasAvx512Vbmi(), below the last row (lastSource < height - 1), with a positive stride and
// the whole picture under 2 GiB.
void dropColumnsPlain(const imaging::RowView &working, const int *drops, int firstSource,
                      int lastSource, int first, int end);
void dropColumnsAvx512(const imaging::RowView &working, const int *drops, int firstSource,
                       int lastSource, int first, int end);

} // namespace detail

} // namespace fx
