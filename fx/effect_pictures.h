#pragma once

#include "imaging/random.h"
#include "imaging/row_view.h"

namespace fx {

// The pictures an effect routine may touch, all 24-bit and of the same size.
// source and map are only read; working is changed in place; target starts white. Noise
// is drawn from random, the process-wide generator unless a render brings its own.
struct Pictures
{
    imaging::RowView source;
    imaging::RowView map;
    imaging::RowView working;
    imaging::RowView target;
    imaging::RandomGenerator *random = &imaging::processRandom();
};

} // namespace fx
