/*
 * Fills each block in place: the top row of a band of blocks is finished first, then copied whole
 * to the rows below it.
 */
#include "fx/effects/mosaic.h"

#include <algorithm>
#include <cstring>

namespace fx {

void mosaic(const imaging::RowView &working, int block)
{
    // A block of zero or less would keep both loops from advancing.
    if (block <= 0)
        return;
    const int width = working.width;
    const int rowBytes = 3 * width;
    for (int top = 0; top < working.height; top += block) {
        // The block's top-left pixel is read before its block is written.
        std::uint8_t *first = working.row(top);
        for (int x = 0; x < width; x += block) {
            std::uint8_t *px = first + 3 * x;
            const int end = std::min(x + block, width);
            for (int i = x + 1; i < end; ++i)
                std::memcpy(first + 3 * i, px, 3);
        }
        // With height 10 and block 4, the last band is rows 8 and 9.
        const int bottom = std::min(top + block, working.height);
        for (int y = top + 1; y < bottom; ++y)
            std::memcpy(working.row(y), first, rowBytes);
    }
}

} // namespace fx
