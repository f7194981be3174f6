#include "fx/effects/channel_table.h"

#include "fx/effects/row_bands.h"
#include <cstring>
#include <vector>

namespace fx {

void applyChannelTable(const imaging::RowView &from, const imaging::RowView &to,
                       const ChannelTable &table)
{
    // Two channels per lookup: the pair table (128 KiB) stays in cache and halves the
    // lookups, which are all the work there is.
    std::vector<std::uint16_t> pairs(65536);
    for (int high = 0; high < 256; ++high)
        for (int low = 0; low < 256; ++low) {
            const std::uint8_t bytes[2] = {table[low], table[high]};
            std::memcpy(&pairs[high * 256 + low], bytes, 2);
        }

    const int rowBytes = 3 * from.width;
    forEachRowBand(from.width, from.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint8_t *in = from.row(y);
            std::uint8_t *out = to.row(y);
            int i = 0;
            for (; i + 8 <= rowBytes; i += 8) {
                std::uint64_t bytes;
                std::memcpy(&bytes, in + i, 8);
                std::uint64_t looked = 0;
                for (int k = 0; k < 4; ++k)
                    looked |= std::uint64_t {pairs[(bytes >> (16 * k)) & 0xffff]} << (16 * k);
                std::memcpy(out + i, &looked, 8);
            }
            for (; i < rowBytes; ++i)
                out[i] = table[in[i]];
        }
    });
}

} // namespace fx
