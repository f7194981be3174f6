#pragma once

#include "imaging/random.h"
#include "imaging/row_view.h"

// Noise from a random generator, drawn in pixel order (rows from the top,
// pixels from the left), so the same generator state gives the same picture.
namespace fx {

// Adds r - spread / 2 to every channel, one draw r in 0 .. spread - 1 per channel,
// drawn blue, green, red.
void colorNoise(const imaging::RowView &working, int spread, imaging::RandomGenerator &random);

// As colorNoise with one draw per pixel shared by its three channels: no colour.
void monoNoise(const imaging::RowView &working, int spread, imaging::RandomGenerator &random);

} // namespace fx
