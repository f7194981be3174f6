#include "fx/effects/texturize.h"

#include "fx/effects/picture_buffer.h"
#include "imaging/numeric.h"
#include "imaging/stretch.h"

#include <algorithm>

namespace fx {

void texturize(const imaging::RowView &working, TileLayout layout, int amount)
{
    const int size = std::min({working.width / 2, working.height / 2, amount});
    if (size <= 0)
        return;
    const PictureBuffer tile(size, size);
    imaging::stretchDraw(working, tile.view(), 0, 0, size, size);

    // Tiles go down row of tiles by row of tiles, each from the left, step pixels apart
    // (step <= size). The last tile drawn over a pixel is the one starting nearest at or
    // before it in both directions, so pixel (x, y) shows tile pixel (x mod step, y mod step).
    const int step = layout == TileLayout::Tile
        ? size
        : static_cast<int>(imaging::roundHalfEven(2.0 * size / 3));
    for (int y = 0; y < working.height; ++y) {
        const std::uint8_t *tileRow = tile.view().row(y % step);
        std::uint8_t *out = working.row(y);
        for (int x = 0, column = 0; x < working.width; ++x, out += 3) {
            copyPixel(tileRow + 3 * column, out);
            if (++column == step)
                column = 0;
        }
    }
}

} // namespace fx
