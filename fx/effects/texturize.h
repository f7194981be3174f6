#pragma once

#include "imaging/row_view.h"

namespace fx {

enum class TileLayout {
    Tile, // tiles side by side
    Overlap, // each tile covers the right and bottom third of the ones before it
};

// Shrinks the whole picture to a square tile of min(W div 2, H div 2, amount) pixels and
// covers the picture with copies of it from the top left. A picture under 2 pixels wide or
// high has no room for a tile and is left as it is.
void texturize(const imaging::RowView &working, TileLayout layout, int amount);

} // namespace fx
