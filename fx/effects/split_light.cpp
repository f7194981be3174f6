#include "fx/effects/split_light.h"

namespace fx {

namespace {

ChannelTable makeLightTable()
{
    constexpr int kDenominator = 255 * 255; // odd, so the rounding never meets a half
    ChannelTable table;
    for (int v = 0; v < 256; ++v) {
        const int numerator = v * v * (3 * 255 - 2 * v);
        table[v] = static_cast<std::uint8_t>((2 * numerator + kDenominator) / (2 * kDenominator));
    }
    return table;
}

} // namespace

const ChannelTable &lightTable()
{
    static const ChannelTable table = makeLightTable();
    return table;
}

void splitLight(const imaging::RowView &working, int repeats)
{
    if (repeats <= 0)
        return;
    // The repetitions composed into one table: one pass over the picture.
    ChannelTable composed = lightTable();
    for (int i = 1; i < repeats; ++i)
        for (auto &value : composed)
            value = lightTable()[value];
    applyChannelTable(working, working, composed);
}

} // namespace fx
