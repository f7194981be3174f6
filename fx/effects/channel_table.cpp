#include "fx/effects/channel_table.h"

#include <cstring>

namespace fx {

void applyChannelTable(const imaging::RowView &from, const imaging::RowView &to,
                       const ChannelTable &table)
{
    const int rowBytes = 3 * from.width;
    for (int y = 0; y < from.height; ++y) {
        const std::uint8_t *in = from.row(y);
        std::uint8_t *out = to.row(y);
        int i = 0;
        // Eight bytes per load and store: the lookups are what is left.
        for (; i + 8 <= rowBytes; i += 8) {
            std::uint64_t bytes;
            std::memcpy(&bytes, in + i, 8);
            std::uint64_t looked = 0;
            for (int k = 0; k < 8; ++k)
                looked |= std::uint64_t {table[(bytes >> (8 * k)) & 0xff]} << (8 * k);
            std::memcpy(out + i, &looked, 8);
        }
        for (; i < rowBytes; ++i)
            out[i] = table[in[i]];
    }
}

} // namespace fx
