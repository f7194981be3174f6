#pragma once

#include "fx/effects/column_kernels.h"
#include "imaging/row_view.h"

#include <cstdint>

namespace fx {

// Moves pixels along their own columns in place, for routines where each pixel lands on a row
// visited before its own (or stays), the pixel visited last wins, and every pixel read is still
// the original. The moves go through a ring of the rows that can still receive a pixel, for a
// strip of columns at a time: the ring stays in the first-level cache, so the scattered stores
// land there and the picture is read and written whole rows at a time.
struct ColumnScatter
{
    int firstRow = 0; // the row visited first
    int rows = 0; // how many rows are visited
    int direction = 1; // 1: from the top down; -1: from the bottom up
    int reach = 0; // the most rows a pixel moves back, towards the rows visited before
};

// Fills back[i] (0 .. reach, and no more than the rows visited before row y) for the pixels of
// row y, columns first .. first + count - 1; pixels[i] holds blue, green and red in its low
// three bytes. Returns false where the row stays as it is.
using RowMoves
    = bool (*)(void *context, int y, int first, const std::uint32_t *pixels, int count, int *back);

// Runs the moves of columns first .. end - 1 (one band of forEachColumnBand).
void scatterAlongColumns(const imaging::RowView &view, int first, int end,
                         const ColumnScatter &plan, RowMoves moves, void *context);

template <typename Moves>
void scatterAlongColumns(const imaging::RowView &view, int first, int end,
                         const ColumnScatter &plan, Moves &moves)
{
    scatterAlongColumns(
        view, first, end, plan,
        [](void *context, int y, int x, const std::uint32_t *pixels, int count, int *back) {
            return (*static_cast<Moves *>(context))(y, x, pixels, count, back);
        },
        &moves);
}

// As above with the kernels of a given level, for tests.
void scatterAlongColumnsWith(const ColumnKernels &kernels, const imaging::RowView &view, int first,
                             int end, const ColumnScatter &plan, RowMoves moves, void *context);

} // namespace fx
