#pragma once

#include "imaging/row_view.h"

#include <array>
#include <cstdint>

namespace fx {

// A new value for every channel value: the per-channel effects compute it once per render
// and then only look values up.
using ChannelTable = std::array<std::uint8_t, 256>;

// Every channel of `to` becomes table[channel of `from`]; `from` may be `to`. Both pictures
// have the same size.
void applyChannelTable(const imaging::RowView &from, const imaging::RowView &to,
                       const ChannelTable &table);

} // namespace fx
