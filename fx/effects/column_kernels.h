#pragma once

#include "imaging/simd_level.h"

#include <cstddef>
#include <cstdint>

// The kernels of the effects that move pixels along their columns (drops, scatters through a
// ring of rows, brightness lifts), one table filled once by processor level. The plain
// kernels are the reference that every other level is tested against.
namespace fx {

// Rows of a strip held as one dword per pixel in the scatter's ring.
constexpr int kScatterStripWidth = 128;

// How far brightness map lifts a pixel, by the sum of its channels: bySum[sum], which is
// (sum * amount + 382) div 765 wherever byDivision says so.
struct LiftTable
{
    const int *bySum;
    int amount;
    bool byDivision;
};

struct ColumnKernels
{
    // In columns first .. end - 1 of the picture at bits (rows `stride` bytes apart), the
    // pixel of row y takes the pixel drops[x] rows above it wherever that row lies in
    // firstSource .. lastSource; rows are read before anything lands on them.
    void (*dropColumns)(std::uint8_t *bits, std::ptrdiff_t stride, int height, const int *drops,
                        int firstSource, int lastSource, int first, int end);
    // count pixels of a strip to dwords (blue, green, red in the low three bytes), and back.
    void (*loadStrip)(const std::uint8_t *from, int count, std::uint32_t *pixels);
    void (*storeStrip)(const std::uint32_t *pixels, int count, std::uint8_t *to);
    // ring[slot of the row back[i] rows before `slot`][i] = pixels[i] for i < count, the ring
    // holding ringRows rows of kScatterStripWidth dwords.
    void (*scatterStrip)(std::uint32_t *ring, int slot, int ringRows, const int *back,
                         const std::uint32_t *pixels, int count);
    // back[i] = the lift of pixels[i], or 0 where the pixel, on row y, would rise above the
    // top row.
    void (*lifts)(const LiftTable &lift, int y, const std::uint32_t *pixels, int count, int *back);
};

ColumnKernels columnKernelsFor(imaging::SimdLevel level);
// The table of the level in force, filled on first use.
const ColumnKernels &columnKernels();

// The reference kernels, which vector kernels also fall back on.
void dropColumnsPlain(std::uint8_t *bits, std::ptrdiff_t stride, int height, const int *drops,
                      int firstSource, int lastSource, int first, int end);
void liftsPlain(const LiftTable &lift, int y, const std::uint32_t *pixels, int count, int *back);

#if defined(__x86_64__)
void initColumnKernelsX86(ColumnKernels &kernels, imaging::SimdLevel level);
#endif

} // namespace fx
