#pragma once

#include "imaging/row_view.h"

namespace fx {

// Replaces every pixel of working by the source pixel about length pixels away, in the
// direction of the angle (blue byte of the map pixel) / angleDivisor radians, 0 pointing
// straight down. Pixels whose displaced position lies outside keep their colour. The
// length is raised to 5 and the divisor to 10 when below.
void plasma(const imaging::RowView &source, const imaging::RowView &map,
            const imaging::RowView &working, double length, double angleDivisor);

} // namespace fx
