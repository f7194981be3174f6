#include "fx/effects/tone.h"

#include "fx/effects/channel_table.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace fx {

using imaging::ClampByte;

void contrast(const imaging::RowView &working, int amount)
{
    constexpr int kPivot = 127;
    ChannelTable table;
    for (int v = 0; v < 256; ++v) {
        const int d = std::abs(kPivot - v) * amount / 255;
        table[v] = ClampByte(v > kPivot ? v + d : v - d);
    }
    applyChannelTable(working, working, table);
}

void brightness(const imaging::RowView &working, int amount)
{
    ChannelTable table;
    for (int v = 0; v < 256; ++v)
        table[v] = ClampByte(v + (255 - v) * amount / 255);
    applyChannelTable(working, working, table);
}

void posterize(const imaging::RowView &source, const imaging::RowView &working, int step)
{
    ChannelTable table;
    for (int v = 0; v < 256; ++v) {
        const long q = imaging::roundHalfEven(static_cast<double>(v) / step);
        table[v] = ClampByte(static_cast<int>(step * q));
    }
    applyChannelTable(source, working, table);
}

void saturation(const imaging::RowView &working, int amount)
{
    // The new value of every channel value v for every grey g, worked out once:
    // g + (v - g) * amount / 255, truncated toward zero.
    std::vector<std::uint8_t> towardGrey(256 * 256);
    for (int g = 0; g < 256; ++g)
        for (int v = 0; v < 256; ++v)
            towardGrey[g * 256 + v] = ClampByte(g + (v - g) * amount / 255);

    const int width = working.width;
    forEachRowBand(width, working.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            std::uint8_t *px = working.row(y);
            for (int x = 0; x < width; ++x, px += 3) {
                const int blue = px[0];
                const int green = px[1];
                const int red = px[2];
                const std::uint8_t *fromGrey = &towardGrey[(blue + green + red) / 3 * 256];
                px[0] = fromGrey[blue];
                px[1] = fromGrey[green];
                px[2] = fromGrey[red];
            }
        }
    });
}

void solarize(const imaging::RowView &source, const imaging::RowView &working, int threshold)
{
    // 255 - v is v with every bit flipped: a mask per channel sum says whether to.
    std::array<std::uint8_t, 3 * 255 + 1> flip;
    for (int sum = 0; sum <= 3 * 255; ++sum)
        flip[sum] = sum / 3 > threshold ? 0xff : 0;

    const int width = source.width;
    forEachRowBand(width, source.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint8_t *__restrict in = source.row(y);
            std::uint8_t *__restrict out = working.row(y);
            for (int x = 0; x < width; ++x, in += 3, out += 3) {
                const std::uint8_t mask = flip[in[0] + in[1] + in[2]];
                for (int c = 0; c < 3; ++c)
                    out[c] = in[c] ^ mask;
            }
        }
    });
}

} // namespace fx
