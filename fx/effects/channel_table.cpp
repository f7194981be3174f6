#include "fx/effects/channel_table.h"

#include "fx/effects/cpu_features.h"
#include "fx/effects/row_bands.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace fx {

namespace detail {

void lookUpPairs(const std::uint8_t *in, std::uint8_t *out, int count,
                 const std::vector<std::uint16_t> &pairs, const ChannelTable &table)
{
    int i = 0;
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

#if defined(__x86_64__)
FX_AVX512_BEGIN

// The whole table sits in four registers: one two-register byte permute looks up the low
// half, one the high half, and each byte's top bit picks between them.
FX_AVX512_VBMI inline __m512i lookUp64(__m512i values, const __m512i quarters[4])
{
    const __m512i low = _mm512_permutex2var_epi8(quarters[0], values, quarters[1]);
    const __m512i high = _mm512_permutex2var_epi8(quarters[2], values, quarters[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(values), low, high);
}

FX_AVX512_VBMI void lookUpVbmi(const std::uint8_t *in, std::uint8_t *out, int count,
                               const ChannelTable &table)
{
    __m512i quarters[4];
    for (int q = 0; q < 4; ++q)
        quarters[q] = _mm512_loadu_si512(table.data() + 64 * q);
    int i = 0;
    for (; i + 64 <= count; i += 64)
        _mm512_storeu_si512(out + i, lookUp64(_mm512_loadu_si512(in + i), quarters));
    if (i < count) {
        const __mmask64 tail = _cvtu64_mask64(~std::uint64_t {0} >> (64 - (count - i)));
        _mm512_mask_storeu_epi8(out + i, tail,
                                lookUp64(_mm512_maskz_loadu_epi8(tail, in + i), quarters));
    }
}

FX_AVX512_END
#else
void lookUpVbmi(const std::uint8_t *, std::uint8_t *, int, const ChannelTable &) { }
#endif

const std::vector<std::uint16_t> &pairTable(const ChannelTable &table)
{
    // Kept between calls: a fresh 128 KiB block would be mapped and faulted in every time.
    thread_local std::vector<std::uint16_t> pairs(65536);
    for (int high = 0; high < 256; ++high)
        for (int low = 0; low < 256; ++low) {
            const std::uint8_t bytes[2] = {table[low], table[high]};
            std::memcpy(&pairs[high * 256 + low], bytes, 2);
        }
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
    forEachRowBand(from.width, from.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            detail::lookUpPairs(from.row(y), to.row(y), rowBytes, pairs, table);
    });
}

} // namespace fx
