#include "fx/effects/smooth.h"

#include "fx/effects/rounded_mean.h"
#include "fx/effects/row_bands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace fx {

namespace {

using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));

// columns[i] += entering[i] - leaving[i], sixteen at a time; either row may be missing. A
// column holds at most 41 rows of 255, well inside 16 bits.
void slideColumns(std::uint16_t *columns, const std::uint8_t *entering, const std::uint8_t *leaving,
                  int count)
{
    static const std::uint8_t kNone[16] = {};
    const std::size_t step = 16;
    const std::size_t enteringStep = entering ? step : 0;
    const std::size_t leavingStep = leaving ? step : 0;
    const std::uint8_t *in = entering ? entering : kNone;
    const std::uint8_t *out = leaving ? leaving : kNone;
    int i = 0;
    for (; i + 16 <= count; i += 16, in += enteringStep, out += leavingStep) {
        U8x16 added;
        U8x16 removed;
        U16x16 sums;
        std::memcpy(&added, in, sizeof added);
        std::memcpy(&removed, out, sizeof removed);
        std::memcpy(&sums, columns + i, sizeof sums);
        sums += __builtin_convertvector(added, U16x16) - __builtin_convertvector(removed, U16x16);
        std::memcpy(columns + i, &sums, sizeof sums);
    }
    for (; i < count; ++i)
        columns[i] = static_cast<std::uint16_t>(columns[i] + (entering ? entering[i] : 0)
                                                - (leaving ? leaving[i] : 0));
}

} // namespace

void smooth(const imaging::RowView &working, int radius)
{
    const int width = working.width;
    const int height = working.height;
    if (radius <= 0 || width == 0 || height == 0)
        return;
    const int rowBytes = 3 * width;

    // Rows leave the window after they have been rewritten: keep the unchanged ones.
    const auto original = std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(rowBytes) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&original[static_cast<std::size_t>(y) * rowBytes], working.row(y), rowBytes);
    const auto originalRow
        = [&](int y) { return &original[static_cast<std::size_t>(y) * rowBytes]; };

    // Every row reads only the unchanged copy, so bands of rows run side by side, each with
    // its own column sums over the window's rows, per channel.
    forEachRowBand(width, height, [&](int firstRow, int endRow) {
        std::vector<std::uint16_t> columns(rowBytes, 0);
        // prefix[3 * x + c]: channel c of the column sums left of column x.
        std::vector<std::uint32_t> prefix(rowBytes + 3, 0);
        const int windowEnd = std::min(firstRow - 1 + radius, height - 1);
        for (int y = std::max(firstRow - 1 - radius, 0); y <= windowEnd; ++y)
            slideColumns(columns.data(), originalRow(y), nullptr, rowBytes);

        for (int y = firstRow; y < endRow; ++y) {
            slideColumns(columns.data(), y + radius < height ? originalRow(y + radius) : nullptr,
                         y - radius - 1 >= 0 ? originalRow(y - radius - 1) : nullptr, rowBytes);
            const int rows = std::min(y + radius, height - 1) - std::max(y - radius, 0) + 1;

            // Three running sums in registers: through memory each add would wait on a store.
            std::uint32_t blue = 0;
            std::uint32_t green = 0;
            std::uint32_t red = 0;
            for (int i = 0; i < rowBytes; i += 3) {
                prefix[i + 3] = blue += columns[i];
                prefix[i + 4] = green += columns[i + 1];
                prefix[i + 5] = red += columns[i + 2];
            }

            // Column x's window spans columns max(x - r, 0) .. min(x + r, W - 1).
            std::uint8_t *out = working.row(y);
            const auto edge = [&](int x) {
                const int first = std::max(x - radius, 0);
                const int end = std::min(x + radius + 1, width);
                roundedMeans(&prefix[3 * end], &prefix[3 * first], 3,
                             static_cast<float>(rows * (end - first)), out + 3 * x);
            };
            // Between the edges the window is whole: one count for the whole stretch.
            const int middleFirst = std::min(radius, width);
            const int middleEnd = std::max(width - radius, middleFirst);
            for (int x = 0; x < middleFirst; ++x)
                edge(x);
            if (middleFirst < middleEnd)
                roundedMeans(&prefix[3 * (middleFirst + radius + 1)],
                             &prefix[3 * (middleFirst - radius)], 3 * (middleEnd - middleFirst),
                             static_cast<float>(rows * (2 * radius + 1)), out + 3 * middleFirst);
            for (int x = middleEnd; x < width; ++x)
                edge(x);
        }
    });
}

} // namespace fx
