#pragma once

#include "imaging/row_view.h"

namespace fx {

// The eight members of the wings family; they differ in their row and column terms, the
// signs with which the terms enter the new position, and the order in which pixels go.
enum class WingsMember { Wings, Down, Up, Fold, Touche, Flyer, Flipover, Wavy };

// Refills target from source, then copies every source pixel to its position moved by a
// displacement built from a term of its row and a term of its column, each periodic with
// period over the rows and columns and scaled by scale. Pixels pushed past the right or
// bottom edge are dropped; a scale of 0 moves nothing. period must be at least 1.
void wings(const imaging::RowView &source, const imaging::RowView &target, WingsMember member,
           int period, double scale);

struct WingsKernels;

namespace detail {
// wings with the kernels of a given level, for tests, and with the 64-bit offsets of pictures
// of 4 GiB and more (Wide) on any picture.
enum class WingsOffsets { Fitting, Wide };
void wingsWith(const WingsKernels &kernels, const imaging::RowView &source,
               const imaging::RowView &target, WingsMember member, int period, double scale,
               WingsOffsets offsets);
} // namespace detail

} // namespace fx
