#pragma once

#include "fx/effects/row_bands.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace fx {

// Rows cut into a fixed number of chunks, two per thread unless asked for fewer, for routines
// that read a little across chunk boundaries: they keep what they need of each boundary
// before run() sets the chunks going side by side.
class RowChunks
{
public:
    explicit RowChunks(int height, int perThread = 2)
        : height_(height)
        , count_(std::max(1, std::min(height, rowThreads() > 1 ? perThread * rowThreads() : 1)))
    { }

    int count() const { return count_; }

    // The first row of chunk k; start(count()) is the height.
    int start(int k) const
    {
        return static_cast<int>(static_cast<std::int64_t>(height_) * k / count_);
    }

    // body(k) for every chunk, on every core when the picture is large enough.
    void run(int width, const std::function<void(int)> &body) const
    {
        const int rowsPerChunk = (height_ + count_ - 1) / count_;
        forEachRowBand(width * rowsPerChunk, count_, [&](int first, int end) {
            for (int k = first; k < end; ++k)
                body(k);
        });
    }

private:
    int height_;
    int count_;
};

} // namespace fx
