#pragma once

#include "imaging/row_view.h"

// Per-pixel tone and colour effects. Rows from the top, pixels from the left, channels in
// the order blue, green, red.
namespace fx {

// Moves every channel away from 127 by |127 - v| * amount / 255.
void contrast(const imaging::RowView &working, int amount);

// Pulls every channel toward the pixel's grey value; 255 leaves the picture as it is.
void saturation(const imaging::RowView &working, int amount);

// Moves every channel toward white by amount / 255 of its distance to 255.
void brightness(const imaging::RowView &working, int amount);

// Inverts the source pixels whose mean exceeds threshold into working; copies the others.
// source and working are different pictures of the same size.
void solarize(const imaging::RowView &source, const imaging::RowView &working, int threshold);

// Every channel of working becomes the multiple of step nearest to the source's, at most 255.
void posterize(const imaging::RowView &source, const imaging::RowView &working, int step);

} // namespace fx
