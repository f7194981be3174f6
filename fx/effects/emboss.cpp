#include "fx/effects/emboss.h"

#include "fx/effects/row_chunks.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace fx {

namespace {

using U8x64 = std::uint8_t __attribute__((vector_size(64)));

// row[i] = (row[i] + 255 - below[i]) / 2: the floor of the mean of row[i] and ~below[i],
// taken within bytes as (a & b) + ((a ^ b) >> 1).
__attribute__((target_clones("arch=x86-64-v4", "default"))) void
embossRow(std::uint8_t *__restrict row, const std::uint8_t *__restrict below, int count)
{
    int i = 0;
    for (; i + 64 <= count; i += 64) {
        U8x64 a;
        U8x64 b;
        std::memcpy(&a, row + i, sizeof a);
        std::memcpy(&b, below + i, sizeof b);
        b = ~b;
        const U8x64 mean = (a & b) + ((a ^ b) >> 1);
        std::memcpy(row + i, &mean, sizeof mean);
    }
    for (; i < count; ++i)
        row[i] = static_cast<std::uint8_t>((row[i] + 255 - below[i]) / 2);
}

} // namespace

void emboss(const imaging::RowView &working)
{
    constexpr int kOffsetBytes = 3 * 3;
    const int rowBytes = 3 * (working.width - 3);
    const int height = working.height;
    if (rowBytes <= 0 || height < 2)
        return;
    // Each row reads only the row below, still unchanged when the rows go top down. The
    // last row of a chunk reads the first row of the next, which is kept before they start.
    const RowChunks chunks(height);
    std::vector<std::uint8_t> firstRows(static_cast<std::size_t>(chunks.count()) * rowBytes);
    const auto firstRow = [&](int k) { return &firstRows[static_cast<std::size_t>(k) * rowBytes]; };
    for (int k = 1; k < chunks.count(); ++k)
        std::memcpy(firstRow(k), working.row(chunks.start(k)) + kOffsetBytes, rowBytes);
    chunks.run(working.width, [&](int k) {
        const int end = std::min(chunks.start(k + 1), height - 1);
        for (int y = chunks.start(k); y < end; ++y) {
            const bool belowIsKept = y + 1 == chunks.start(k + 1);
            embossRow(working.row(y),
                      belowIsKept ? firstRow(k + 1) : working.row(y + 1) + kOffsetBytes, rowBytes);
        }
    });
}

} // namespace fx
