#include "fx/effects/smooth.h"

#include "fx/effects/column_sums.h"
#include "fx/effects/cpu_features.h"
#include "fx/effects/rounded_mean.h"
#include "fx/effects/row_chunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fx {

namespace {

// One row of means from the running sums of its window's columns; the window spans `rows`
// rows.
void meanRow(const std::uint32_t *prefix, int width, int radius, int rows, std::uint8_t *out)
{
    // Column x's window spans columns max(x - r, 0) .. min(x + r, W - 1).
    const auto edge = [&](int x) {
        const int first = std::max(x - radius, 0);
        const int end = std::min(x + radius + 1, width);
        const auto count = static_cast<float>(rows * (end - first));
        for (int c = 0; c < 3; ++c)
            out[3 * x + c] = roundedMean(prefix[3 * end + c] - prefix[3 * first + c], count);
    };
    // Between the edges the window is whole: one count for the whole stretch.
    const int middleFirst = std::min(radius, width);
    const int middleEnd = std::max(width - radius, middleFirst);
    for (int x = 0; x < middleFirst; ++x)
        edge(x);
    if (middleFirst < middleEnd)
        roundedMeans(&prefix[3 * (middleFirst + radius + 1)], &prefix[3 * (middleFirst - radius)],
                     3 * (middleEnd - middleFirst), static_cast<float>(rows * (2 * radius + 1)),
                     out + 3 * middleFirst);
    for (int x = middleEnd; x < width; ++x)
        edge(x);
}

} // namespace

namespace detail {

// The picture is cut into chunks of rows that run side by side, each top down with its own
// column sums over the window's rows, per channel. A row leaves the window after it has
// been rewritten, so each chunk keeps its last radius + 1 unchanged rows in a ring. Rows of
// other chunks are read from copies taken before any chunk starts: the radius + 1 rows above
// each chunk boundary and the radius rows below it. That copies a few rows per boundary
// instead of the whole picture.
void smoothPlain(const imaging::RowView &working, int radius)
{
    const int width = working.width;
    const int height = working.height;
    if (radius <= 0 || width == 0 || height == 0)
        return;
    const auto rowBytes = static_cast<std::size_t>(3) * width;
    const RowChunks chunks(height);

    // Each chunk's scratch in one block, kept between calls: fresh memory of this size would
    // be mapped and faulted in on every call. Chunk k keeps the rows of boundary k (above it)
    // from aboveBoundary(k); chunk 0 has no boundary but the same layout.
    const int kept = 2 * radius + 1;
    const auto aligned = [](std::size_t bytes) { return (bytes + 63) / 64 * 64; };
    const std::size_t keptBytes = aligned(kept * rowBytes);
    const std::size_t ringBytes = aligned((radius + 1) * rowBytes);
    const std::size_t columnsBytes = aligned(rowBytes * sizeof(std::uint16_t));
    const std::size_t chunkBytes
        = keptBytes + ringBytes + columnsBytes + aligned((rowBytes + 3) * sizeof(std::uint32_t));
    thread_local std::vector<std::uint8_t> scratch;
    scratch.resize(chunks.count() * chunkBytes + 64);
    // This thread's block, for the helpers too.
    std::uint8_t *const block
        = scratch.data() + (-reinterpret_cast<std::uintptr_t>(scratch.data()) & 63);
    const auto scratchOf = [&](int chunk) { return block + chunk * chunkBytes; };

    const auto aboveBoundary = [&](int k) { return chunks.start(k) - radius - 1; };
    const auto keptRow = [&](int k, int y) {
        return scratchOf(k) + static_cast<std::size_t>(y - aboveBoundary(k)) * rowBytes;
    };
    for (int k = 1; k < chunks.count(); ++k)
        for (int y = std::max(aboveBoundary(k), 0); y < std::min(aboveBoundary(k) + kept, height);
             ++y)
            std::memcpy(keptRow(k, y), working.row(y), rowBytes);

    chunks.run(width, [&](int chunk) {
        const int firstRow = chunks.start(chunk);
        const int endRow = chunks.start(chunk + 1);
        std::uint8_t *const ring = scratchOf(chunk) + keptBytes;
        const auto ringRow
            = [&](int y) { return ring + static_cast<std::size_t>(y % (radius + 1)) * rowBytes; };
        auto *const columns = reinterpret_cast<std::uint16_t *>(ring + ringBytes);
        auto *const prefix = reinterpret_cast<std::uint32_t *>(ring + ringBytes + columnsBytes);
        // An unchanged row, wherever it is kept while row `current` is being rewritten.
        const auto unchanged = [&](int y, int current) -> const std::uint8_t * {
            if (y < firstRow)
                return keptRow(chunk, y);
            if (y >= endRow)
                return keptRow(chunk + 1, y);
            return y < current ? ringRow(y) : working.row(y);
        };

        std::fill_n(columns, rowBytes, 0);
        const int windowEnd = std::min(firstRow - 1 + radius, height - 1);
        for (int y = std::max(firstRow - 1 - radius, 0); y <= windowEnd; ++y)
            slideColumns(columns, unchanged(y, firstRow), nullptr, rowBytes);

        for (int y = firstRow; y < endRow; ++y) {
            slideAndSumColumns(columns, y + radius < height ? unchanged(y + radius, y) : nullptr,
                               y - radius - 1 >= 0 ? unchanged(y - radius - 1, y) : nullptr,
                               rowBytes, prefix);
            // The leaving row's slot now takes this row, before it is rewritten.
            std::memcpy(ringRow(y), working.row(y), rowBytes);
            const int rows = std::min(y + radius, height - 1) - std::max(y - radius, 0) + 1;
            meanRow(prefix, width, radius, rows, working.row(y));
        }
    });
}

} // namespace detail

void smooth(const imaging::RowView &working, int radius)
{
    if (hasAvx512Bw())
        detail::smoothAvx512(working, radius);
    else
        detail::smoothPlain(working, radius);
}

} // namespace fx
