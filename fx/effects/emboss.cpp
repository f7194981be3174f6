#include "fx/effects/emboss.h"

namespace fx {

void emboss(const imaging::RowView &working)
{
    constexpr int kOffsetBytes = 3 * 3;
    const int rowBytes = 3 * (working.width - 3);
    // Each row reads only the row below, which is still unchanged: top down in place.
    for (int y = 0; y + 1 < working.height; ++y) {
        std::uint8_t *__restrict row = working.row(y);
        const std::uint8_t *__restrict below = working.row(y + 1) + kOffsetBytes;
        for (int i = 0; i < rowBytes; ++i)
            row[i] = (row[i] + 255 - below[i]) / 2;
    }
}

} // namespace fx
