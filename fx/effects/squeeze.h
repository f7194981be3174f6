#pragma once

#include "imaging/row_view.h"

// Effects that scale the source picture into a shape on the white target picture.
namespace fx {

// Stretch-draws the whole source into (L, 1, W - L, H), L = amount x (W div 180): row 0
// stays white, and past L = W - L the picture turns over and is drawn mirrored.
void squeezeHorizontal(const imaging::RowView &source, const imaging::RowView &target, int amount);

// Stretch-draws the whole source into (1, T, W, H - T), T = amount x (H div 170): column 0
// stays white, and past T = H - T the picture is drawn upside down.
void squeezeVertical(const imaging::RowView &source, const imaging::RowView &target, int amount);

enum class RowSqueeze {
    Top = 8, // narrowest at the top
    Bottom = 9, // narrowest at the bottom
    Diamond = 10, // full width in the middle row
    Waste = 11, // narrowest in the middle row
    Round = 12, // a round shape about the middle column
    Round2 = 13, // two round shapes one above the other
};

// Scales every source row on its own into a span of the same target row.
void squeezeRows(const imaging::RowView &source, const imaging::RowView &target, RowSqueeze mode,
                 int amount);

enum class Split {
    Round = 14, // nothing in the top and bottom rows, widest in the middle row
    Waste = 15, // widest in the top and bottom rows, nothing in the middle row
};

// Squeezes the left and right half of every row against their own side; the middle and the
// last column stay white. An amount of 0 copies the source unchanged.
void split(const imaging::RowView &source, const imaging::RowView &target, Split mode, int amount);

} // namespace fx
