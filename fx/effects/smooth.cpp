#include "fx/effects/smooth.h"

#include "fx/effects/row_bands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fx {

namespace {

// Division by the window sizes as a multiply: with ceil(2^32 / d) the quotient is the true
// one or one too many, which the check below takes back.
class WindowDivider
{
public:
    explicit WindowDivider(int largestWindow)
        : reciprocal_(largestWindow + 1)
    {
        for (int d = 1; d <= largestWindow; ++d)
            reciprocal_[d] = ((std::uint64_t {1} << 32) + d - 1) / d;
    }

    // Branch-free: on a detailed picture the rounding goes either way at random.
    std::uint8_t mean(std::uint32_t sum, std::uint32_t count) const
    {
        std::uint32_t q = static_cast<std::uint32_t>((sum * reciprocal_[count]) >> 32);
        q -= static_cast<std::uint32_t>(q * count > sum);
        const std::uint32_t twiceRest = 2 * (sum - q * count);
        q += static_cast<std::uint32_t>(twiceRest > count)
            | (static_cast<std::uint32_t>(twiceRest == count) & q);
        return static_cast<std::uint8_t>(q);
    }

private:
    std::vector<std::uint64_t> reciprocal_;
};

} // namespace

void smooth(const imaging::RowView &working, int radius)
{
    const int width = working.width;
    const int height = working.height;
    if (radius <= 0 || width == 0 || height == 0)
        return;
    const int rowBytes = 3 * width;

    // Rows leave the window after they have been rewritten: keep the unchanged ones.
    std::vector<std::uint8_t> original(static_cast<std::size_t>(rowBytes) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&original[static_cast<std::size_t>(y) * rowBytes], working.row(y), rowBytes);
    const auto originalRow
        = [&](int y) { return &original[static_cast<std::size_t>(y) * rowBytes]; };

    const int side = 2 * radius + 1;
    const WindowDivider divider(std::min(side, width) * std::min(side, height));

    // Every row reads only the unchanged copy, so bands of rows run side by side, each with
    // its own column sums over the window's rows, per channel.
    forEachRowBand(width, height, [&](int firstRow, int endRow) {
        std::vector<std::uint32_t> columns(rowBytes, 0);
        const int windowEnd = std::min(firstRow - 1 + radius, height - 1);
        for (int y = std::max(firstRow - 1 - radius, 0); y <= windowEnd; ++y)
            for (int i = 0; i < rowBytes; ++i)
                columns[i] += originalRow(y)[i];

        for (int y = firstRow; y < endRow; ++y) {
            if (y + radius < height)
                for (int i = 0; i < rowBytes; ++i)
                    columns[i] += originalRow(y + radius)[i];
            if (y - radius - 1 >= 0)
                for (int i = 0; i < rowBytes; ++i)
                    columns[i] -= originalRow(y - radius - 1)[i];
            const int rows = std::min(y + radius, height - 1) - std::max(y - radius, 0) + 1;

            std::uint32_t sum[3] = {0, 0, 0};
            for (int x = 0; x < std::min(radius, width); ++x)
                for (int c = 0; c < 3; ++c)
                    sum[c] += columns[3 * x + c];
            std::uint8_t *out = working.row(y);
            const auto edgePixel = [&](int x) {
                if (x + radius < width)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += columns[3 * (x + radius) + c];
                if (x - radius - 1 >= 0)
                    for (int c = 0; c < 3; ++c)
                        sum[c] -= columns[3 * (x - radius - 1) + c];
                const int cols = std::min(x + radius, width - 1) - std::max(x - radius, 0) + 1;
                const auto count = static_cast<std::uint32_t>(rows * cols);
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = divider.mean(sum[c], count);
            };
            // Between the edges the window is whole: one column in, one out, a fixed count.
            const int middleFirst = std::min(radius + 1, width);
            const int middleEnd = std::max(width - radius, middleFirst);
            int x = 0;
            for (; x < middleFirst; ++x)
                edgePixel(x);
            const auto wholeCount = static_cast<std::uint32_t>(rows * side);
            for (; x < middleEnd; ++x) {
                const std::uint32_t *in = &columns[3 * (x + radius)];
                const std::uint32_t *gone = &columns[3 * (x - radius - 1)];
                for (int c = 0; c < 3; ++c) {
                    sum[c] += in[c] - gone[c];
                    out[3 * x + c] = divider.mean(sum[c], wholeCount);
                }
            }
            for (; x < width; ++x)
                edgePixel(x);
        }
    });
}

} // namespace fx
