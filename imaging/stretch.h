#pragma once

#include "imaging/row_view.h"

#include <QImage>

namespace imaging {

// Nearest-neighbour stretch-draw of the whole source into the rectangle (left, top, right,
// bottom) of the target, right and bottom edges excluded. The rectangle covers columns
// min(left, right) .. max(left, right) - 1 and rows min(top, bottom) .. max(top, bottom) - 1;
// left > right mirrors the picture left to right, top > bottom upside down; a rectangle of
// zero width or height draws nothing. Parts outside the target are clipped.
//
// Sampling: the centre of destination pixel d (counted from the rectangle's near edge,
// 0 .. dstW - 1) maps back to source column floor((2 d + 1) * srcW / (2 dstW)), exactly in
// integer arithmetic; rows likewise. Mirroring then takes srcW - 1 - that column.
void stretchDraw(const RowView &source, const RowView &target, int left, int top, int right,
                 int bottom);

// The same on pictures, drawn at 24 bits: a target or source in another format is
// converted to Format_BGR888 first.
void stretchDraw(const QImage &source, QImage &target, int left, int top, int right, int bottom);

} // namespace imaging
