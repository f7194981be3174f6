#pragma once

#include "imaging/row_view.h"

namespace fx {

// Every channel becomes (v + 255 - w) / 2, w being the same channel three pixels to the
// right on the row below; the bottom row and the three rightmost columns keep their values.
void emboss(const imaging::RowView &working);

} // namespace fx
