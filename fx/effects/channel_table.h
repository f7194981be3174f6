#pragma once

#include "imaging/row_view.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fx {

// A new value for every channel value: the per-channel effects compute it once per render
// and then only look values up.
using ChannelTable = std::array<std::uint8_t, 256>;

// Every channel of `to` becomes table[channel of `from`]; `from` may be `to`. Both pictures
// have the same size.
void applyChannelTable(const imaging::RowView &from, const imaging::RowView &to,
                       const ChannelTable &table);

// The two ways of looking up a run of bytes, open to tests: out[i] = table[in[i]].
namespace detail {

// Two bytes per lookup through pairs[b + 256 * c] = table[b] | table[c] << 8 (pairTable).
void lookUpPairs(const std::uint8_t *in, std::uint8_t *out, int count,
                 const std::vector<std::uint16_t> &pairs, const ChannelTable &table);
const std::vector<std::uint16_t> &pairTable(const ChannelTable &table);

// 64 bytes per step with AVX-512 VBMI; only where hasAvx512Vbmi().
void lookUpVbmi(const std::uint8_t *in, std::uint8_t *out, int count, const ChannelTable &table);

} // namespace detail

} // namespace fx
