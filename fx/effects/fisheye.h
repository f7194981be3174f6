#pragma once

#include "imaging/row_view.h"

// fisheye itself is declared in warp.h with the other effects that move pixels about.
namespace fx::detail {

// The two ways fisheye works, open to tests; the AVX-512 one only where hasAvx512Vbmi().
void fisheyePlain(const imaging::RowView &source, const imaging::RowView &working, float factor);
void fisheyeAvx512(const imaging::RowView &source, const imaging::RowView &working, float factor);

} // namespace fx::detail
