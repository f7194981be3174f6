/*
 * Holds the plain kernels that move pixels along columns, and builds the kernel table. The strip
 * kernels work in sequence: bytes are widened to one dword per pixel, scattered into a ring of
 * rows, then narrowed back to bytes. The table starts out plain, and on x86-64 it is passed with
 * the level to an initialiser before use.
 */
#include "fx/effects/column_kernels.h"

namespace fx {

namespace {

void loadStripPlain(const std::uint8_t *from, int count, std::uint32_t *pixels)
{
    for (int i = 0; i < count; ++i, from += 3)
        pixels[i] = from[0] | from[1] << 8 | static_cast<std::uint32_t>(from[2]) << 16;
}

void storeStripPlain(const std::uint32_t *pixels, int count, std::uint8_t *to)
{
    for (int i = 0; i < count; ++i, to += 3) {
        to[0] = static_cast<std::uint8_t>(pixels[i]);
        to[1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        to[2] = static_cast<std::uint8_t>(pixels[i] >> 16);
    }
}

void scatterStripPlain(std::uint32_t *ring, int slot, int ringRows, const int *back,
                       const std::uint32_t *pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        // Adding ringRows keeps the dividend from going negative for any back[i] below ringRows:
        // slot 1, back 3 and 5 ring rows give row 3.
        const int target = (slot - back[i] + ringRows) % ringRows;
        ring[target * kScatterStripWidth + i] = pixels[i];
    }
}

} // namespace

// Rows from the bottom up: each row is read before anything lands on it.
void dropColumnsPlain(std::uint8_t *bits, std::ptrdiff_t stride, int height, const int *drops,
                      int firstSource, int lastSource, int first, int end)
{
    for (int y = height - 1; y >= 0; --y)
        for (int x = first; x < end; ++x) {
            const int from = y - drops[x];
            // Near the top, y - drops[x] can be negative; firstSource, being at least 0, rejects
            // it before any address is formed.
            if (from < firstSource || from > lastSource)
                continue;
            std::uint8_t *out = bits + y * stride + 3 * x;
            const std::uint8_t *in = bits + from * stride + 3 * x;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
}

void liftsPlain(const LiftTable &lift, int y, const std::uint32_t *pixels, int count, int *back)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t pixel = pixels[i];
        const int rise = lift.bySum[(pixel & 0xff) + (pixel >> 8 & 0xff) + (pixel >> 16 & 0xff)];
        // A rise equal to y still counts and reaches row 0; at y = 2 a rise of 3 gives 0, not 2.
        back[i] = rise <= y ? rise : 0;
    }
}

ColumnKernels columnKernelsFor(imaging::SimdLevel level)
{
    ColumnKernels kernels {dropColumnsPlain, loadStripPlain, storeStripPlain, scatterStripPlain,
                           liftsPlain};
#if defined(__x86_64__)
    initColumnKernelsX86(kernels, level);
#else
    (void)level;
#endif
    return kernels;
}

const ColumnKernels &columnKernels()
{
    // The language runs this initialisation once, even if several threads arrive together.
    static const ColumnKernels kernels = columnKernelsFor(imaging::activeSimdLevel());
    return kernels;
}

} // namespace fx
