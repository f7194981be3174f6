#pragma once

#include <cstdint>

// The running sums of box smoothing, over rows of interleaved blue, green, red bytes.
namespace fx {

// columns[i] += entering[i] - leaving[i] for i < n; either row may be missing (nullptr).
void slideColumns(std::uint16_t *columns, const std::uint8_t *entering, const std::uint8_t *leaving,
                  int n);

// slideColumns, then the running sums of the columns, channel by channel: prefix[0 .. 2] = 0
// and prefix[i + 3] = prefix[i] + columns[i] for i < n, so prefix[3 * x + c] is channel c
// summed over the columns left of x.
void slideAndSumColumns(std::uint16_t *columns, const std::uint8_t *entering,
                        const std::uint8_t *leaving, int n, std::uint32_t *prefix);

} // namespace fx
