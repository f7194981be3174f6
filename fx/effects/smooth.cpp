#include "fx/effects/smooth.h"

#include "fx/effects/row_chunks.h"
#include "fx/effects/smooth_kernels.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fx {

namespace detail {

// Box smoothing in one pass per row, rows first summed along themselves: each row's row sums
// (see smooth_kernels.h) are made once, when the row enters the window, from its unchanged
// bytes, and kept in a ring of the last 2 * radius + 1 rows. Each output row then slides the
// window sums down by the entering row's sums minus the leaving row's, and divides. Nothing
// reads a row after it has been rewritten, so no unchanged rows are kept, only sums.
//
// Rows are cut into chunks that run side by side. Before any row changes, each chunk sums
// the rows of its first window, the 2 * radius + 1 rows about its first row, and keeps them
// apart from its ring: it adds them to its window and takes them away as they leave, and the
// chunk above takes them as its last entering rows. Every row's sums are made once.
void smoothWith(const SmoothKernels &kernels, const imaging::RowView &working, int radius)
{
    const int width = working.width;
    const int height = working.height;
    if (radius <= 0 || width == 0 || height == 0)
        return;
    const int n = 3 * width;
    const RowChunks chunks(height, 1);

    // Columns in each lane's window, with room for a whole last step.
    thread_local std::vector<float> columnCounts;
    columnCounts.assign(static_cast<std::size_t>(n) + 64, 1.0f);
    for (int x = 0; x < width; ++x)
        columnCounts[3 * x] = columnCounts[3 * x + 1] = columnCounts[3 * x + 2]
            = static_cast<float>(std::min(x + radius, width - 1) - std::max(x - radius, 0) + 1);
    // This thread's, for the helpers too.
    const float *const columns = columnCounts.data();

    // Each chunk's ring of row sums, the row sums of its first window and its window sums,
    // in one block kept between calls: fresh memory of this size would be mapped and faulted
    // in on every call.
    const int ringRows = 2 * radius + 1;
    const std::size_t stride = (static_cast<std::size_t>(n) + 31) / 32 * 32;
    const std::size_t sumsPerChunk = 2 * ringRows * stride;
    const std::size_t chunkBytes
        = sumsPerChunk * sizeof(std::uint16_t) + stride * sizeof(std::int32_t);
    thread_local std::vector<std::uint8_t> scratch;
    scratch.resize(chunks.count() * chunkBytes + 64);
    std::uint8_t *const block
        = scratch.data() + (-reinterpret_cast<std::uintptr_t>(scratch.data()) & 63);
    const auto sumsOf
        = [&](int chunk) { return reinterpret_cast<std::uint16_t *>(block + chunk * chunkBytes); };
    const auto slotOf = [&](int chunk, int y) { return sumsOf(chunk) + (y % ringRows) * stride; };
    // The first window of chunk k: rows start(k) - 1 - radius .. start(k) + radius - 1.
    const auto firstWindowStart = [&](int chunk) { return chunks.start(chunk) - 1 - radius; };
    const auto inFirstWindow = [&](int chunk, int y) {
        return chunk < chunks.count() && y >= firstWindowStart(chunk)
            && y < chunks.start(chunk) + radius;
    };
    const auto firstWindowOf = [&](int chunk, int y) {
        return sumsOf(chunk) + (ringRows + y - firstWindowStart(chunk)) * stride;
    };
    const auto windowOf = [&](int chunk) -> void * {
        return block + chunk * chunkBytes + sumsPerChunk * sizeof(std::uint16_t);
    };
    const bool narrow = radius <= kLargestNarrowRadius;

    chunks.run(width, [&](int chunk) {
        void *const window = windowOf(chunk);
        std::fill_n(static_cast<std::uint8_t *>(window), stride * sizeof(std::int32_t), 0);
        for (int y = std::max(firstWindowStart(chunk), 0);
             y < std::min(chunks.start(chunk) + radius, height); ++y) {
            kernels.rowSums(working.row(y), n, radius, firstWindowOf(chunk, y));
            kernels.addRowSums(window, firstWindowOf(chunk, y), n, narrow);
        }
    });

    chunks.run(width, [&](int chunk) {
        const int endRow = chunks.start(chunk + 1);
        void *const window = windowOf(chunk);
        for (int y = chunks.start(chunk); y < endRow; ++y) {
            const int entering = y + radius;
            const int left = y - radius - 1;
            const int rows = std::min(y + radius, height - 1) - std::max(y - radius, 0) + 1;
            const SmoothDivisor divisor {columns, static_cast<float>(rows)};
            SmoothStep step {nullptr, nullptr, nullptr,       slotOf(chunk, entering),
                             window,  n,       working.row(y)};
            if (left >= 0)
                step.leavingSums
                    = inFirstWindow(chunk, left) ? firstWindowOf(chunk, left) : slotOf(chunk, left);
            Entering kind = Entering::none;
            if (entering < height && inFirstWindow(chunk + 1, entering)) {
                step.enteringSums = firstWindowOf(chunk + 1, entering);
                kind = Entering::sums;
            } else if (entering < height) {
                step.entering = working.row(entering);
                kind = Entering::bytes;
            }
            kernels.slideRow(step, kind, left >= 0, radius, divisor);
        }
    });
}

} // namespace detail

void smooth(const imaging::RowView &working, int radius)
{
    detail::smoothWith(smoothKernels(), working, radius);
}

} // namespace fx
