#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace fx {

// Splits the rows 0 .. height - 1 into bands and runs body(firstRow, endRow) on each, on
// every core when the picture is large enough to be worth it. Only for routines whose rows
// are independent: each row must read nothing that another row writes. Bands are handed
// out as threads become free, so rows of uneven cost still keep both cores busy.
void forEachRowBand(int width, int height, const std::function<void(int, int)> &body);

// How many threads forEachRowBand uses; 0 (the start value) means one per core.
void setRowThreads(int count);
int rowThreads();

// forEachRowBand over bands of columns, for routines whose pixels move only within their column.
// A band is at least kColumnBandWidth wide (unless the picture is narrower): walking down a
// narrow band touches a new page on every row, where the processor's prefetch stops.
constexpr int kColumnBandWidth = 256;
inline void forEachColumnBand(int width, int height, const std::function<void(int, int)> &body)
{
    const int bands = std::max(1, std::min(width / kColumnBandWidth, 2 * rowThreads()));
    // Edges on multiples of 64 pixels (three cache lines): bands that share a line would
    // take it from each other on every row while they run side by side.
    const auto edge = [&](int band) {
        return band == bands
            ? width
            : static_cast<int>(static_cast<std::int64_t>(width) * band / bands) / 64 * 64;
    };
    forEachRowBand(height * (width / bands), bands,
                   [&](int first, int end) { body(edge(first), edge(end)); });
}

// Thrown out of forEachRowBand when the render it belongs to was called off.
class RenderCancelled : public std::runtime_error
{
public:
    RenderCancelled()
        : std::runtime_error("render cancelled")
    { }
};

// While one lives, forEachRowBand on this thread stops between bands once `cancelled` is set
// and throws RenderCancelled.
class CancelScope
{
public:
    explicit CancelScope(const std::atomic<bool> &cancelled);
    ~CancelScope();
    CancelScope(const CancelScope &) = delete;
    CancelScope &operator=(const CancelScope &) = delete;

private:
    const std::atomic<bool> *previous_;
};

// Throws RenderCancelled when the render of this thread has been called off.
void throwIfCancelled();

} // namespace fx
