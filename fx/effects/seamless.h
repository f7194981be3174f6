#pragma once

#include "imaging/row_view.h"

namespace fx {

// Makes the picture tile without visible seams: the bottom row is copied onto the top row
// and faded into row H / divisor over the top band; then, on every row, the first pixel
// is copied onto the last and faded into column W - W / divisor over the right band.
// A divisor below 2 changes nothing.
void seamless(const imaging::RowView &working, int divisor);

} // namespace fx
