#pragma once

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

// The same over bands of columns, for routines whose pixels move only within their column.
inline void forEachColumnBand(int width, int height, const std::function<void(int, int)> &body)
{
    forEachRowBand(height, width, body);
}

// How many threads forEachRowBand uses; 0 (the start value) means one per core.
void setRowThreads(int count);
int rowThreads();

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
