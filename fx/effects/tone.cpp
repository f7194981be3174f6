/*
 * Recolours pictures one pixel at a time, along two routes. Contrast, brightness and posterize
 * treat each channel value alone, so each fills a 256-entry table and hands it to
 * applyChannelTable. Saturation and solarize need the sum of a pixel's three channels, so they
 * walk the rows themselves in bands. There, AVX-512 block functions take as many groups of 64
 * pixels as fit in a row and return the count, and a table-driven plain loop finishes the row, or
 * does all of it without that support. Both routes must give identical bytes, which is why the
 * vector divisions are proved exact at compile time.
 */
#include "fx/effects/tone.h"

#include "fx/effects/channel_table.h"
#include "fx/effects/pixel_planes.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace fx {

using imaging::ClampByte;

namespace {

// The functions up to FX_AVX512_END may run only after hasAvx512Vbmi() has returned true;
// saturation and solarize make that check.
FX_AVX512_BEGIN

// The 64 bytes of a plane as two halves of 32 words.
struct Words
{
    // Holds the words of plane bytes 0 .. 31, and high those of bytes 32 .. 63; narrow relies on
    // this order to put the pixels back in place.
    __m512i low;
    __m512i high;
};

FX_AVX512_VBMI inline Words widen(__m512i plane)
{
    return {_mm512_cvtepu8_epi16(_mm512_castsi512_si256(plane)),
            _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(plane, 1))};
}

FX_AVX512_VBMI inline __m512i narrow(const Words &words)
{
    // The conversion keeps just the low byte of each word, without saturating, so every word must
    // already lie in 0 .. 255.
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi16_epi8(words.low)),
                              _mm512_cvtepi16_epi8(words.high), 1);
}

// x / 3 as (x * 0xaaab) >> 17, exact for every sum of three bytes.
constexpr bool thirdIsExact()
{
    for (int x = 0; x <= 3 * 255; ++x)
        if ((x * 0xaaab) >> 17 != x / 3)
            return false;
    return true;
}
static_assert(thirdIsExact());

// x / 255 as (x * 0x8081) >> 23, exact for every x below 2^16.
constexpr bool fractionIsExact()
{
    // 64-bit because 65535 * 0x8081 is 2155904895, past the largest 32-bit int; an overflow would
    // not compile in a constant expression.
    for (std::int64_t x = 0; x < 65536; ++x)
        if ((x * 0x8081) >> 23 != x / 255)
            return false;
    return true;
}
static_assert(fractionIsExact());

FX_AVX512_VBMI inline __m512i third(__m512i sums)
{
    // -0x5555 is 0xaaab as a 16-bit word. The high half of the product is already a shift by 16,
    // so one more bit makes the 17.
    return _mm512_srli_epi16(_mm512_mulhi_epu16(sums, _mm512_set1_epi16(-0x5555)), 1);
}

// g + (v - g) * amount / 255, truncated toward zero, for amount 0 .. 255: the product of
// |v - g| <= 255 and amount fits 16 bits, and the result lies between g and v.
FX_AVX512_VBMI inline __m512i towardGrey(__m512i value, __m512i grey, __m512i amount)
{
    const __m512i difference = _mm512_sub_epi16(value, grey);
    // Multiplying the magnitude keeps the product within 255 * 255 = 65025, which fits an unsigned
    // word but not a signed one.
    const __m512i product = _mm512_mullo_epi16(_mm512_abs_epi16(difference), amount);
    const __m512i step
        = _mm512_srli_epi16(_mm512_mulhi_epu16(product, _mm512_set1_epi16(0x8081 - 0x10000)), 7);
    // The sign comes back here: lanes with value below grey subtract the step. With value 10, grey
    // 100 and amount 128, 90 * 128 / 255 gives 45 and the result is 55, as the truncating int
    // division in saturation's table has it.
    return _mm512_mask_sub_epi16(_mm512_add_epi16(grey, step),
                                 _mm512_cmplt_epi16_mask(difference, _mm512_setzero_si512()), grey,
                                 step);
}

// Returns how many pixels of the row it has done, 64 at a time.
FX_AVX512_VBMI int saturationBlocks(std::uint8_t *px, int width, int amount)
{
    const __m512i amounts = _mm512_set1_epi16(static_cast<short>(amount));
    int x = 0;
    for (; x + 64 <= width; x += 64, px += 192) {
        const planes::Planes in = planes::split(planes::loadPixels(px));
        const Words blue = widen(in.channel[0]);
        const Words green = widen(in.channel[1]);
        const Words red = widen(in.channel[2]);
        // The channels are added as words because a sum can reach 765, far more than a byte holds.
        const Words grey {
            third(_mm512_add_epi16(_mm512_add_epi16(blue.low, green.low), red.low)),
            third(_mm512_add_epi16(_mm512_add_epi16(blue.high, green.high), red.high))};
        planes::Planes out;
        for (int c = 0; c < 3; ++c) {
            const Words value = c == 0 ? blue : c == 1 ? green : red;
            out.channel[c] = narrow({towardGrey(value.low, grey.low, amounts),
                                     towardGrey(value.high, grey.high, amounts)});
        }
        planes::storePixels(px, planes::join(out));
    }
    return x;
}

// sum / 3 > threshold is sum >= 3 * threshold + 3, here held within 0 .. 766.
FX_AVX512_VBMI int solarizeBlocks(const std::uint8_t *in, std::uint8_t *out, int width,
                                  int threshold)
{
    // With threshold 100 the bound is 303: a sum of 302 has mean 100 and stays, 303 has mean 101
    // and flips. The clamp ends matter too: 0 flips every pixel, and 766 is above any sum, so none
    // flips.
    const __m512i least
        = _mm512_set1_epi16(static_cast<short>(std::clamp(3 * threshold + 3, 0, 3 * 255 + 1)));
    int x = 0;
    for (; x + 64 <= width; x += 64, in += 192, out += 192) {
        const planes::Pixels pixels = planes::loadPixels(in);
        const planes::Planes split = planes::split(pixels);
        const Words blue = widen(split.channel[0]);
        const Words green = widen(split.channel[1]);
        const Words red = widen(split.channel[2]);
        const __mmask32 low = _mm512_cmpge_epu16_mask(
            _mm512_add_epi16(_mm512_add_epi16(blue.low, green.low), red.low), least);
        const __mmask32 high = _mm512_cmpge_epu16_mask(
            _mm512_add_epi16(_mm512_add_epi16(blue.high, green.high), red.high), least);
        // The low half's mask must be the second argument, which fills bits 0 .. 31, so that bit i
        // stands for pixel i. Each set bit then becomes a 0xff byte.
        const planes::Pixels flip = planes::spread(_mm512_movm_epi8(_mm512_kunpackd(high, low)));
        for (int k = 0; k < 3; ++k)
            _mm512_storeu_si512(out + 64 * k, _mm512_xor_si512(pixels.bytes[k], flip.bytes[k]));
    }
    return x;
}

FX_AVX512_END

} // namespace

void contrast(const imaging::RowView &working, int amount)
{
    constexpr int kPivot = 127;
    ChannelTable table;
    for (int v = 0; v < 256; ++v) {
        // Taking the distance as a magnitude makes the truncation the same on both sides of the
        // pivot. With amount 128, 200 moves by 73 * 128 / 255 = 36 to 236, and 50 moves by 38 to
        // 12.
        const int d = std::abs(kPivot - v) * amount / 255;
        table[v] = ClampByte(v > kPivot ? v + d : v - d);
    }
    applyChannelTable(working, working, table);
}

void brightness(const imaging::RowView &working, int amount)
{
    ChannelTable table;
    // With amount 51, 100 gains 155 * 51 / 255 = 31 and becomes 131.
    for (int v = 0; v < 256; ++v)
        table[v] = ClampByte(v + (255 - v) * amount / 255);
    applyChannelTable(working, working, table);
}

void posterize(const imaging::RowView &source, const imaging::RowView &working, int step)
{
    ChannelTable table;
    for (int v = 0; v < 256; ++v) {
        // step must not be 0, as it divides here. Ties go to the even multiple: with step 100, 150
        // and 250 both become 200.
        const long q = imaging::roundHalfEven(static_cast<double>(v) / step);
        // The nearest multiple can lie past the byte range: with step 100, 255 rounds to 300 and
        // is held at 255.
        table[v] = ClampByte(static_cast<int>(step * q));
    }
    applyChannelTable(source, working, table);
}

void saturation(const imaging::RowView &working, int amount)
{
    // The new value of every channel value v for every grey g, worked out once:
    // g + (v - g) * amount / 255, truncated toward zero.
    std::vector<std::uint8_t> towardGrey(256 * 256);
    // Row g of the table holds the results for one grey, so a pixel needs one row lookup and then
    // three reads from it. The bands only read the table.
    for (int g = 0; g < 256; ++g)
        for (int v = 0; v < 256; ++v)
            towardGrey[g * 256 + v] = ClampByte(g + (v - g) * amount / 255);

    const int width = working.width;
    // Outside 0 .. 255 the product in the vector code could overflow its 16 bits, so such amounts
    // take the plain loop, whose table is worked out in int.
    const bool wide = hasAvx512Vbmi() && 0 <= amount && amount <= 255;
    forEachRowBand(width, working.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            std::uint8_t *px = working.row(y);
            const int done = wide ? saturationBlocks(px, width, amount) : 0;
            // The block function advanced its own copy of the pointer. On a width of 100 it does
            // 64 pixels and the loop below does the last 36.
            px += 3 * done;
            for (int x = done; x < width; ++x, px += 3) {
                const int blue = px[0];
                const int green = px[1];
                const int red = px[2];
                // The division comes before the multiplication, so the index is the whole-number
                // grey times 256, the start of that grey's row.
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
    // Indexed by the channel sum rather than the mean, which spares the loop below a division per
    // pixel.
    for (int sum = 0; sum <= 3 * 255; ++sum)
        flip[sum] = sum / 3 > threshold ? 0xff : 0;

    const int width = source.width;
    const bool wide = hasAvx512Vbmi();
    forEachRowBand(width, source.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            // __restrict promises the compiler that the two rows do not overlap, so this effect
            // must not be run in place.
            const std::uint8_t *__restrict in = source.row(y);
            std::uint8_t *__restrict out = working.row(y);
            const int done = wide ? solarizeBlocks(in, out, width, threshold) : 0;
            in += 3 * done;
            out += 3 * done;
            for (int x = done; x < width; ++x, in += 3, out += 3) {
                const std::uint8_t mask = flip[in[0] + in[1] + in[2]];
                for (int c = 0; c < 3; ++c)
                    out[c] = in[c] ^ mask;
            }
        }
    });
}

} // namespace fx
