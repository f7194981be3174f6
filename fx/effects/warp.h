#pragma once

#include "imaging/random.h"
#include "imaging/row_view.h"

// Effects that move the pixels of a picture about.
namespace fx {

// Redraws every pixel of working from source seen through a lens of radius
// width x factor around the centre; all arithmetic in single precision.
void fisheye(const imaging::RowView &source, const imaging::RowView &working, float factor);

enum class WaveMode {
    Sine = 0, // "wave": A sin(fx)
    SineCosine = 1, // "wave extra": A sin(fx) cos(fx)
    Inference = 2, // "wave inference": A sin(fx) sin(C fx)
};

// Moves every column of working down by amplitude plus the wave value of the column
// before it; a picture under 3 x amplitude + 1 rows high, or an amplitude of 0, is left
// as it is.
void wave(const imaging::RowView &working, int amplitude, WaveMode mode, int multiplier);

// Squeezes every row and shifts it right in proportion to its row number, on white.
void shear(const imaging::RowView &working, int amount);

// Turns every row into runs of one colour whose lengths rise and fall from row to row.
void triangles(const imaging::RowView &working, int amount);

// Moves column x down by x mod (depth + 1) rows, depth = min(height div 2, amount).
void rippleTooth(const imaging::RowView &working, int amount);

// Moves every pixel but those of column 0 down by a random number of rows below
// min(height div 2, amount); reseeds the generator from the clock first.
void rippleRandom(const imaging::RowView &working, int amount, imaging::RandomGenerator &random);

// Lifts every pixel by its brightness: a white pixel rises amount rows, a black one stays.
void brightnessMap(const imaging::RowView &working, int amount);

} // namespace fx
