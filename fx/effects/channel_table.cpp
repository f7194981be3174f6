#include "fx/effects/channel_table.h"

namespace fx {

void applyChannelTable(const imaging::RowView &from, const imaging::RowView &to,
                       const ChannelTable &table)
{
    const int rowBytes = 3 * from.width;
    for (int y = 0; y < from.height; ++y) {
        const std::uint8_t *in = from.row(y);
        std::uint8_t *out = to.row(y);
        for (int i = 0; i < rowBytes; ++i)
            out[i] = table[in[i]];
    }
}

} // namespace fx
