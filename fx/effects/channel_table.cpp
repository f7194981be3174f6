/*
 * Maps the channel bytes of a picture through a 256-entry table, a band of rows at a time. With
 * AVX-512 VBMI the table is looked up 64 bytes per step; otherwise it is first widened to byte
 * pairs, which must be filled before the bands start reading them. Either way a row's leftover
 * bytes are handled apart, so nothing past 3 * width is written.
 */
#include "fx/effects/channel_table.h"

#include "fx/effects/pixel_planes.h"
#include "fx/effects/row_bands.h"

#include <cstring>
#include <vector>

namespace fx {

namespace detail {

void lookUpPairs(const std::uint8_t *in, std::uint8_t *out, int count,
                 const std::vector<std::uint16_t> &pairs, const ChannelTable &table)
{
    int i = 0;
    // All eight bytes are loaded before any is stored, so in and out may be the same run.
    for (; i + 8 <= count; i += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, in + i, 8);
        std::uint64_t looked = 0;
        for (int k = 0; k < 4; ++k)
            looked |= std::uint64_t {pairs[(bytes >> (16 * k)) & 0xffff]} << (16 * k);
        std::memcpy(out + i, &looked, 8);
    }
    for (; i < count; ++i)
        out[i] = table[in[i]];
}

FX_AVX512_BEGIN

FX_AVX512_VBMI void lookUpVbmi(const std::uint8_t *in, std::uint8_t *out, int count,
                               const ChannelTable &table)
{
    const planes::ByteTable held = planes::loadTable(table.data());
    int i = 0;
    for (; i + 64 <= count; i += 64)
        _mm512_storeu_si512(out + i, planes::lookUp(_mm512_loadu_si512(in + i), held));
    if (i < count) {
        // Here 1 to 63 bytes remain, so the shift never reaches the undefined 64: with 5 left,
        // shifting by 59 keeps the low 5 bits.
        const __mmask64 tail = _cvtu64_mask64(~std::uint64_t {0} >> (64 - (count - i)));
        _mm512_mask_storeu_epi8(out + i, tail,
                                planes::lookUp(_mm512_maskz_loadu_epi8(tail, in + i), held));
    }
}

FX_AVX512_END

const std::vector<std::uint16_t> &pairTable(const ChannelTable &table)
{
    // Kept between calls: a fresh 128 KiB block would be mapped and faulted in every time.
    thread_local std::vector<std::uint16_t> pairs(65536);
    for (int high = 0; high < 256; ++high)
        for (int low = 0; low < 256; ++low) {
            const std::uint8_t bytes[2] = {table[low], table[high]};
            std::memcpy(&pairs[high * 256 + low], bytes, 2);
        }
    // The next call on the same thread overwrites what this reference shows.
    return pairs;
}

} // namespace detail

void applyChannelTable(const imaging::RowView &from, const imaging::RowView &to,
                       const ChannelTable &table)
{
    const int rowBytes = 3 * from.width;
    if (hasAvx512Vbmi()) {
        forEachRowBand(from.width, from.height, [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y)
                detail::lookUpVbmi(from.row(y), to.row(y), rowBytes, table);
        });
        return;
    }
    // Two channels per lookup: the pair table (128 KiB) stays in cache and halves the
    // lookups, which are all the work there is.
    const std::vector<std::uint16_t> &pairs = detail::pairTable(table);
    // The bands share the one table filled above; calling pairTable inside them would fill all
    // 65536 entries again for each band.
    forEachRowBand(from.width, from.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            detail::lookUpPairs(from.row(y), to.row(y), rowBytes, pairs, table);
    });
}

} // namespace fx
