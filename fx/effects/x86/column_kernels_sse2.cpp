#include "fx/effects/column_kernels.h"

#include <cstring>

// Column moves for processors without AVX-512: whole-pixel copies instead of byte copies,
// four-byte loads and stores where the fourth byte is the next pixel's (dropped on loading,
// written over on storing), and no division in
// the ring's slot arithmetic.
namespace fx {

namespace {

// Reads all three bytes before writing any: a byte store may alias anything, so byte copies
// make the compiler read again after every byte it stores.
inline void copyPixel(const std::uint8_t *from, std::uint8_t *to)
{
    std::uint16_t firstTwo;
    std::memcpy(&firstTwo, from, 2);
    const std::uint8_t third = from[2];
    std::memcpy(to, &firstTwo, 2);
    to[2] = third;
}

// Columns are taken this many at a time, their byte offsets to their sources kept on the
// stack: a column reads only its own column, so the groups are independent.
constexpr int kDropGroup = 2048;

void dropGroup(std::uint8_t *bits, std::ptrdiff_t stride, int height, const int *drops,
               int firstSource, int lastSource, int first, int end)
{
    const int columns = end - first;
    const int *const drop = drops + first;
    int minDrop = drop[0];
    int maxDrop = drop[0];
    std::ptrdiff_t back[kDropGroup];
    for (int i = 0; i < columns; ++i) {
        minDrop = drop[i] < minDrop ? drop[i] : minDrop;
        maxDrop = drop[i] > maxDrop ? drop[i] : maxDrop;
        back[i] = drop[i] * stride;
    }
    // Rows from the bottom up: each row is read before anything lands on it. Where every
    // column's source row is among the moving ones, no column needs its test.
    for (int y = height - 1; y >= firstSource + minDrop; --y) {
        std::uint8_t *out = bits + y * stride + 3 * first;
        if (y - maxDrop >= firstSource && y - minDrop <= lastSource) {
            for (int i = 0; i < columns; ++i, out += 3)
                copyPixel(out - back[i], out);
            continue;
        }
        for (int i = 0; i < columns; ++i, out += 3) {
            const int row = y - drop[i];
            if (row >= firstSource && row <= lastSource)
                copyPixel(out - back[i], out);
        }
    }
}

void dropColumnsSse2(std::uint8_t *bits, std::ptrdiff_t stride, int height, const int *drops,
                     int firstSource, int lastSource, int first, int end)
{
    for (int group = first; group < end; group += kDropGroup)
        dropGroup(bits, stride, height, drops, firstSource, lastSource, group,
                  end - group < kDropGroup ? end : group + kDropGroup);
}

void loadStripSse2(const std::uint8_t *from, int count, std::uint32_t *pixels)
{
    if (count <= 0)
        return;
    for (int i = 0; i + 1 < count; ++i) {
        std::uint32_t word;
        std::memcpy(&word, from + 3 * i, 4);
        pixels[i] = word & 0xffffff;
    }
    // Of the last pixel, its own three bytes only.
    pixels[count - 1] = 0;
    std::memcpy(pixels + count - 1, from + 3 * (count - 1), 3);
}

void storeStripSse2(const std::uint32_t *pixels, int count, std::uint8_t *to)
{
    if (count <= 0)
        return;
    for (int i = 0; i + 1 < count; ++i)
        std::memcpy(to + 3 * i, pixels + i, 4);
    std::memcpy(to + 3 * (count - 1), pixels + count - 1, 3);
}

void scatterStripSse2(std::uint32_t *ring, int slot, int ringRows, const int *back,
                      const std::uint32_t *pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        int target = slot - back[i];
        target += target < 0 ? ringRows : 0;
        ring[target * kScatterStripWidth + i] = pixels[i];
    }
}

} // namespace

void initColumnKernelsSse2(ColumnKernels &kernels)
{
    kernels.dropColumns = dropColumnsSse2;
    kernels.loadStrip = loadStripSse2;
    kernels.storeStrip = storeStripSse2;
    kernels.scatterStrip = scatterStripSse2;
}

} // namespace fx
