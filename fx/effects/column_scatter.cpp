#include "fx/effects/column_scatter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace fx {

namespace {

constexpr int kStrip = kScatterStripWidth;

// Rows this far ahead are fetched while the current one moves, and the row written back this
// many visits ahead is fetched for writing: walking down a strip touches a new page on every
// row, where the processor's own prefetch stops.
constexpr int kReadAhead = 8;
constexpr int kFlushAhead = 4;

// Every cache line of bytes .. bytes + count - 1, for reading or for writing.
inline void fetchLines(const std::uint8_t *bytes, int count, bool forWriting)
{
    const auto first = reinterpret_cast<std::uintptr_t>(bytes) / 64 * 64;
    for (auto line = first; line < reinterpret_cast<std::uintptr_t>(bytes) + count; line += 64)
        if (forWriting)
            __builtin_prefetch(reinterpret_cast<const void *>(line), 1);
        else
            __builtin_prefetch(reinterpret_cast<const void *>(line), 0);
}

} // namespace

void scatterAlongColumnsWith(const ColumnKernels &kernels, const imaging::RowView &view, int first,
                             int end, const ColumnScatter &plan, RowMoves moves, void *context)
{
    if (plan.rows <= 0 || first >= end)
        return;
    const int ringRows = std::min(plan.reach, plan.rows - 1) + 1;
    // Rows start on a cache line, for the vector loads and stores.
    const std::size_t ringBytes
        = static_cast<std::size_t>(ringRows) * kStrip * sizeof(std::uint32_t);
    std::vector<std::uint32_t> ringStorage((ringBytes + 64) / sizeof(std::uint32_t));
    void *ringStart = ringStorage.data();
    std::size_t room = ringStorage.size() * sizeof(std::uint32_t);
    auto *const ring = static_cast<std::uint32_t *>(std::align(64, ringBytes, ringStart, room));
    alignas(64) int back[kStrip] = {};
    const std::ptrdiff_t step = plan.direction * view.stride;
    const auto rowAt
        = [&](int visit, int x) { return view.pixel(x, plan.firstRow) + visit * step; };
    const auto slotRow = [&](int visit) { return ring + visit % ringRows * kStrip; };

    for (int x = first; x < end; x += kStrip) {
        const int count = std::min(kStrip, end - x);
        const int stripBytes = 3 * count;
        // The ring row of this visit, and of the visit ringRows - 1 back, done after it.
        int slot = 0;
        for (int visit = 0; visit < plan.rows; ++visit) {
            const std::uint8_t *from = rowAt(visit, x);
            if (visit + kReadAhead < plan.rows)
                fetchLines(from + kReadAhead * step, stripBytes, false);
            const int flushing = visit + kFlushAhead - ringRows + 1;
            if (flushing >= 0 && visit + kFlushAhead < plan.rows)
                fetchLines(rowAt(flushing, x), stripBytes, true);

            // The row's own pixels first: what nothing lands on keeps its colour.
            std::uint32_t *const own = ring + slot * kStrip;
            kernels.loadStrip(from, count, own);
            // A pixel lands on its own row only in its own column: the row stays readable.
            if (moves(context, plan.firstRow + visit * plan.direction, x, own, count, back))
                kernels.scatterStrip(ring, slot, ringRows, back, own, count);
            slot = slot + 1 == ringRows ? 0 : slot + 1;
            // No row visited later reaches this far back.
            if (visit + 1 >= ringRows)
                kernels.storeStrip(ring + slot * kStrip, count, rowAt(visit + 1 - ringRows, x));
        }
        for (int visit = std::max(0, plan.rows - ringRows + 1); visit < plan.rows; ++visit)
            kernels.storeStrip(slotRow(visit), count, rowAt(visit, x));
    }
}

void scatterAlongColumns(const imaging::RowView &view, int first, int end,
                         const ColumnScatter &plan, RowMoves moves, void *context)
{
    scatterAlongColumnsWith(columnKernels(), view, first, end, plan, moves, context);
}

} // namespace fx
