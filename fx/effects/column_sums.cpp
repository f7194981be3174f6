/*
 * Keeps a running sum for each byte column of a window of rows, and builds prefix sums per channel
 * from them. The column sums carry over between calls, so a row should leave only after it has
 * entered. The blue total of pixels a .. b - 1 is then prefix[3 * b] - prefix[3 * a].
 */
#include "fx/effects/column_sums.h"

#include <algorithm>
#include <cstring>

namespace fx {

namespace {

using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));

} // namespace

// Sixteen at a time. A column holds at most 41 rows of 255, well inside 16 bits.
__attribute__((target_clones("arch=x86-64-v4", "default"))) void
slideColumns(std::uint16_t *columns, const std::uint8_t *entering, const std::uint8_t *leaving,
             int n)
{
    // Read in place of a null row with a step of 0, so one loop serves all cases.
    static const std::uint8_t kNone[16] = {};
    const std::size_t step = 16;
    const std::size_t enteringStep = entering ? step : 0;
    const std::size_t leavingStep = leaving ? step : 0;
    const std::uint8_t *in = entering ? entering : kNone;
    const std::uint8_t *out = leaving ? leaving : kNone;
    int i = 0;
    for (; i + 16 <= n; i += 16, in += enteringStep, out += leavingStep) {
        U8x16 added;
        U8x16 removed;
        U16x16 sums;
        std::memcpy(&added, in, sizeof added);
        std::memcpy(&removed, out, sizeof removed);
        std::memcpy(&sums, columns + i, sizeof sums);
        // The difference may wrap, yet the 16-bit sum comes out right: 300 + (10 - 200) is 300 +
        // 65346 = 65646, which wraps to 110.
        sums += __builtin_convertvector(added, U16x16) - __builtin_convertvector(removed, U16x16);
        std::memcpy(columns + i, &sums, sizeof sums);
    }
    for (; i < n; ++i)
        columns[i] = static_cast<std::uint16_t>(columns[i] + (entering ? entering[i] : 0)
                                                - (leaving ? leaving[i] : 0));
}

void slideAndSumColumns(std::uint16_t *columns, const std::uint8_t *entering,
                        const std::uint8_t *leaving, int n, std::uint32_t *prefix)
{
    slideColumns(columns, entering, leaving, n);
    // Three running sums in registers: through memory each add would wait on a store.
    std::uint32_t blue = prefix[0] = 0;
    std::uint32_t green = prefix[1] = 0;
    std::uint32_t red = prefix[2] = 0;
    int i = 0;
    // Writes up to prefix[n + 2], so prefix needs n + 3 entries.
    for (; i + 3 <= n; i += 3) {
        prefix[i + 3] = blue += columns[i];
        prefix[i + 4] = green += columns[i + 1];
        prefix[i + 5] = red += columns[i + 2];
    }
    for (; i < n; ++i)
        prefix[i + 3] = prefix[i] + columns[i];
}

} // namespace fx
