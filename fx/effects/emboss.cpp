#include "fx/effects/emboss.h"

#include "fx/effects/pixel_kernels.h"
#include "fx/effects/row_chunks.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace fx {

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
    const auto embossRow = pixelKernels().embossRow;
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
