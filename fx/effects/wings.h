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

namespace detail {
// How wings works out where pixels land, open to tests: eight columns at a time (only where
// hasAvx512Bw()), one at a time, or one at a time with 64-bit offsets as for pictures of 4 GiB
// and more.
enum class WingsLandingPath { Vector, Plain, PlainWide };
void wingsWith(const imaging::RowView &source, const imaging::RowView &target, WingsMember member,
               int period, double scale, WingsLandingPath path);
} // namespace detail

} // namespace fx
