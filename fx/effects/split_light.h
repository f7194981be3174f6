#pragma once

#include "fx/effects/channel_table.h"
#include "imaging/row_view.h"

namespace fx {

// The light table: a smooth S-curve v^2 (765 - 2v) / 255^2 that keeps 0, the middle and
// 255, darkens the shadows and lightens the highlights.
const ChannelTable &lightTable();

// Passes every channel through the light table `repeats` times: each repetition splits
// the tones further apart, toward a picture of shadows and highlights only.
void splitLight(const imaging::RowView &working, int repeats);

} // namespace fx
