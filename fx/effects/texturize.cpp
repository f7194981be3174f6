#include "fx/effects/texturize.h"

#include "fx/effects/picture_buffer.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"
#include "imaging/stretch.h"

#include <algorithm>
#include <cstring>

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
    // Every row reads only the tile: bands of rows on every core.
    forEachRowBand(working.width, working.height, [&](int firstRow, int endRow) {
        const imaging::RowView tileView = tile.view();
        const imaging::RowView view = working;
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint8_t *tileRow = tileView.row(y % step);
            std::uint8_t *out = view.row(y);
            // The first tile row, then the filled part doubled until the row is full: the
            // filled part is a whole number of tile rows.
            const std::size_t rowBytes = static_cast<std::size_t>(view.width) * 3;
            std::size_t filled = std::min(static_cast<std::size_t>(step) * 3, rowBytes);
            std::memcpy(out, tileRow, filled);
            while (filled < rowBytes) {
                const std::size_t more = std::min(filled, rowBytes - filled);
                std::memcpy(out + filled, out, more);
                filled += more;
            }
        }
    });
}

} // namespace fx
