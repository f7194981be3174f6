#include "fx/effects/blur.h"

#include "fx/effects/row_bands.h"

#include <algorithm>
#include <cstdint>

namespace fx {

namespace {

// Sample index before the visited one: fall back on the visited one at the start edge.
int lowerSample(int i, int distance)
{
    return i - distance >= 0 ? i - distance : i;
}

// Sample index after the visited one: counted from the far edge when it would fall
// outside, and the last row or column when even that would (distance >= size).
int upperSample(int i, int distance, int size)
{
    return i + distance < size ? i + distance : std::min(size - i, size - 1);
}

void blurPixel(std::uint8_t *row, const std::uint8_t *up, const std::uint8_t *down, int x, int left,
               int right)
{
    for (int c = 0; c < 3; ++c) {
        const int sum
            = up[3 * left + c] + down[3 * left + c] + up[3 * right + c] + down[3 * right + c];
        row[3 * x + c] = static_cast<std::uint8_t>(sum / 4);
    }
}

// Both sample rows differ from the visited one, so no pixel of this row reads another
// one of it: the columns whose samples lie at +-distance are one straight byte loop.
void blurRowFromOtherRows(std::uint8_t *__restrict row, const std::uint8_t *__restrict up,
                          const std::uint8_t *__restrict down, int width, int distance)
{
    const int inner = std::min(distance, width);
    const int innerEnd = std::max(inner, width - distance);
    for (int x = 0; x < inner; ++x)
        blurPixel(row, up, down, x, x, upperSample(x, distance, width));
    const int offset = 3 * distance;
    for (int i = 3 * inner; i < 3 * innerEnd; ++i)
        row[i] = static_cast<std::uint8_t>(
            (up[i - offset] + down[i - offset] + up[i + offset] + down[i + offset]) / 4);
    for (int x = innerEnd; x < width; ++x)
        blurPixel(row, up, down, x, x - distance, upperSample(x, distance, width));
}

} // namespace

// One core: the blur works in place, each pixel reading neighbours above and to its left
// that this pass has already rewritten, so every row waits for the rows before it.
void splitBlur(const imaging::RowView &working, int distance)
{
    if (distance <= 0)
        return;
    const int width = working.width;
    const int height = working.height;
    for (int y = 0; y < height; ++y) {
        const int u = lowerSample(y, distance);
        const int l = upperSample(y, distance, height);
        std::uint8_t *row = working.row(y);
        const std::uint8_t *up = working.row(u);
        const std::uint8_t *down = working.row(l);
        if (u != y && l != y) {
            blurRowFromOtherRows(row, up, down, width, distance);
            continue;
        }
        // A sample row is the visited one: its pixels left of x are already new.
        for (int x = 0; x < width; ++x)
            blurPixel(row, up, down, x, lowerSample(x, distance), upperSample(x, distance, width));
    }
}

void gaussianBlur(const imaging::RowView &working, int passes)
{
    constexpr int kDistance = 3;
    for (int i = 0; i < passes; ++i) {
        throwIfCancelled(); // a pass cannot be split, but a superseded render stops between them
        splitBlur(working, kDistance);
    }
}

} // namespace fx
