/*
 * Thresholds one channel of every pixel in place, through a 256-entry table built once per call
 * and then only read by the row bands. Blocks of 64 pixels go through AVX-512 VBMI where the
 * processor has it. The scalar loop finishes the row, or does all of it, by the same table.
 */
#include "fx/effects/filters.h"

#include "fx/effects/pixel_planes.h"
#include "fx/effects/row_bands.h"

#include <array>
#include <cstdint>

namespace fx {

namespace {

FX_AVX512_BEGIN

// 64 pixels at a time: the tested channel's bytes of each register looked up, the others
// kept or cleared. Returns how many pixels it has done.
FX_AVX512_VBMI int filterBlocks(std::uint8_t *px, int width, int tested, bool clear,
                                const std::array<std::uint8_t, 256> &mask)
{
    const planes::ByteTable table = planes::loadTable(mask.data());
    // 64 is no multiple of 3, so each register needs its own mask: blue starts at byte 0 of the
    // first but byte 2 of the second.
    __mmask64 testedBytes[3];
    for (int k = 0; k < 3; ++k)
        testedBytes[k] = _cvtu64_mask64(planes::channelBytes(k, tested));
    int x = 0;
    for (; x + 64 <= width; x += 64, px += 192)
        for (int k = 0; k < 3; ++k) {
            const __m512i bytes = _mm512_loadu_si512(px + 64 * k);
            const __m512i looked = planes::lookUp(bytes, table);
            _mm512_storeu_si512(px + 64 * k,
                                clear ? _mm512_maskz_mov_epi8(testedBytes[k], looked)
                                      : _mm512_mask_blend_epi8(testedBytes[k], bytes, looked));
        }
    return x;
}

FX_AVX512_END

} // namespace

void channelFilter(const imaging::RowView &working, Channel tested, OtherChannels others, int lower,
                   int upper)
{
    std::array<std::uint8_t, 256> mask;
    // Both bounds are exclusive: 100 and 200 let 101 to 199 pass, and 0 passes only with a
    // negative lower.
    for (int v = 0; v < 256; ++v)
        mask[v] = lower < v && v < upper ? 255 : 0;

    const int t = static_cast<int>(tested);
    const bool clear = others == OtherChannels::Clear;
    const int width = working.width;
    const bool wide = hasAvx512Vbmi();
    forEachRowBand(width, working.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            std::uint8_t *px = working.row(y);
            const int done = wide ? filterBlocks(px, width, t, clear, mask) : 0;
            px += 3 * done;
            for (int x = done; x < width; ++x, px += 3) {
                // Looked up before the clearing, which zeroes the tested byte too.
                const std::uint8_t value = mask[px[t]];
                if (clear)
                    px[0] = px[1] = px[2] = 0;
                px[t] = value;
            }
        }
    });
}

} // namespace fx
