#pragma once

#include "imaging/row_view.h"

namespace fx {

// Channel positions within a pixel.
enum class Channel { Blue = 0, Green = 1, Red = 2 };

// What a channel filter does with the two channels it does not test.
enum class OtherChannels { Clear, Keep };

// The tested channel becomes 255 where lower < value < upper and 0 elsewhere.
void channelFilter(const imaging::RowView &working, Channel tested, OtherChannels others, int lower,
                   int upper);

} // namespace fx
