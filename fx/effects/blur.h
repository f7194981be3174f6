#pragma once

#include "imaging/row_view.h"

namespace fx {

// Every pixel becomes the mean (truncated) of four samples at `distance` up-left, down-left,
// up-right and down-right, read in place while the picture is rewritten top down, left to
// right. Near the top and left edges a sample falls back on the visited row or column;
// near the bottom and right edges it is taken from row H - y or column W - x, never from
// outside the picture. 0 changes nothing.
void splitBlur(const imaging::RowView &working, int distance);

// `passes` split blurs of distance 3, each on the result of the one before.
void gaussianBlur(const imaging::RowView &working, int passes);

} // namespace fx
