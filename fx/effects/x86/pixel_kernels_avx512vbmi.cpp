/*
 * Runs four per-pixel kernels on 64 bytes or 64 pixels a step with AVX-512 VBMI. Saturating and
 * solarizing split pixels into one register per channel and widen the bytes to words for their
 * arithmetic, while the two table kernels look bytes up where they lie. The row kernels leave the
 * last width % 64 pixels to the plain versions; the byte look-up finishes its own tail under a
 * mask.
 */
#include "fx/effects/pixel_kernels.h"
#include "fx/effects/x86/pixel_planes.h"

namespace fx {

namespace {

// The 64 bytes of a plane as two halves of 32 words.
struct Words
{
    __m512i low;
    __m512i high;
};

inline Words widen(__m512i plane)
{
    return {_mm512_cvtepu8_epi16(_mm512_castsi512_si256(plane)),
            _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(plane, 1))};
}

inline __m512i narrow(const Words &words)
{
    // The conversion keeps only each word's low byte, so words must already lie in 0 .. 255.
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
    // 64 bits, because 65535 * 0x8081 exceeds the largest 32-bit int.
    for (std::int64_t x = 0; x < 65536; ++x)
        if ((x * 0x8081) >> 23 != x / 255)
            return false;
    return true;
}
static_assert(fractionIsExact());

inline __m512i third(__m512i sums)
{
    // -0x5555 is 0xaaab as a signed word. The high half of the product is a shift by 16, and one
    // more makes 17: 765 gives 510, then 255.
    return _mm512_srli_epi16(_mm512_mulhi_epu16(sums, _mm512_set1_epi16(-0x5555)), 1);
}

// g + (v - g) * amount / 255, truncated toward zero, for amount 0 .. 255: the product of
// |v - g| <= 255 and amount fits 16 bits, and the result lies between g and v.
inline __m512i towardGrey(__m512i value, __m512i grey, __m512i amount)
{
    const __m512i difference = _mm512_sub_epi16(value, grey);
    // Magnitudes are multiplied because the division below is unsigned. For v = 10, g = 100 and
    // amount = 128, 90 * 128 = 11520 gives step 45 and the result 55.
    const __m512i product = _mm512_mullo_epi16(_mm512_abs_epi16(difference), amount);
    const __m512i step
        = _mm512_srli_epi16(_mm512_mulhi_epu16(product, _mm512_set1_epi16(0x8081 - 0x10000)), 7);
    // Subtracting the step where v is below g is what truncates toward zero there; dividing a
    // negative product by shifts would round down.
    return _mm512_mask_sub_epi16(_mm512_add_epi16(grey, step),
                                 _mm512_cmplt_epi16_mask(difference, _mm512_setzero_si512()), grey,
                                 step);
}

void lookUpAvx512Vbmi(const std::uint8_t *in, std::uint8_t *out, int count,
                      const std::uint8_t *table)
{
    const planes::ByteTable held = planes::loadTable(table);
    int i = 0;
    for (; i + 64 <= count; i += 64)
        _mm512_storeu_si512(out + i, planes::lookUp(_mm512_loadu_si512(in + i), held));
    if (i < count) {
        // With 1 .. 63 bytes left the shift stays below 64, which the enclosing test ensures. For
        // count = 70, six bytes remain and the mask is 0x3f; bytes outside it are neither read nor
        // written.
        const __mmask64 tail = _cvtu64_mask64(~std::uint64_t {0} >> (64 - (count - i)));
        _mm512_mask_storeu_epi8(out + i, tail,
                                planes::lookUp(_mm512_maskz_loadu_epi8(tail, in + i), held));
    }
}

// 64 pixels at a time: the tested channel's bytes of each register looked up, the others
// kept or cleared.
void filterChannelAvx512Vbmi(std::uint8_t *px, int width, int tested, bool clear,
                             const std::uint8_t *mask)
{
    const planes::ByteTable table = planes::loadTable(mask);
    __mmask64 testedBytes[3];
    // Each register needs its own mask, as 64 is not a multiple of 3: channel 0 starts at byte 0
    // of the first register but at byte 2 of the second.
    for (int k = 0; k < 3; ++k)
        testedBytes[k] = _cvtu64_mask64(planes::kChannelBytes[tested][k]);
    int x = 0;
    for (; x + 64 <= width; x += 64, px += 192)
        for (int k = 0; k < 3; ++k) {
            const __m512i bytes = _mm512_loadu_si512(px + 64 * k);
            const __m512i looked = planes::lookUp(bytes, table);
            _mm512_storeu_si512(px + 64 * k,
                                clear ? _mm512_maskz_mov_epi8(testedBytes[k], looked)
                                      : _mm512_mask_blend_epi8(testedBytes[k], bytes, looked));
        }
    filterChannelPlain(px, width - x, tested, clear, mask);
}

void saturateAvx512Vbmi(std::uint8_t *px, int width, int amount)
{
    // Outside this range the product could overflow 16 bits and the result could leave 0 .. 255,
    // so the plain kernel takes the whole row.
    if (amount < 0 || amount > 255) {
        saturatePlain(px, width, amount);
        return;
    }
    const __m512i amounts = _mm512_set1_epi16(static_cast<short>(amount));
    int x = 0;
    for (; x + 64 <= width; x += 64, px += 192) {
        const planes::Planes in = planes::split(planes::loadPixels(px));
        const Words blue = widen(in.channel[0]);
        const Words green = widen(in.channel[1]);
        const Words red = widen(in.channel[2]);
        // Three bytes sum to at most 765, so the additions cannot overflow a word.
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
    saturatePlain(px, width - x, amount);
}

// sum / 3 > threshold is sum >= 3 * threshold + 3, here held within 0 .. 768.
void solarizeAvx512Vbmi(const std::uint8_t *in, std::uint8_t *out, int width, int threshold)
{
    // Bounded first, so that 3 * threshold cannot overflow.
    const int bounded = threshold < -1 ? -1 : threshold > 255 ? 255 : threshold;
    // A bound of -1 gives 0, which every sum reaches; 255 gives 768, above the largest sum of 765,
    // so no pixel flips.
    const __m512i leastSum = _mm512_set1_epi16(static_cast<short>(3 * bounded + 3));
    int x = 0;
    for (; x + 64 <= width; x += 64, in += 192, out += 192) {
        const planes::Pixels pixels = planes::loadPixels(in);
        const planes::Planes split = planes::split(pixels);
        const Words blue = widen(split.channel[0]);
        const Words green = widen(split.channel[1]);
        const Words red = widen(split.channel[2]);
        const __mmask32 low = _mm512_cmpge_epu16_mask(
            _mm512_add_epi16(_mm512_add_epi16(blue.low, green.low), red.low), leastSum);
        const __mmask32 high = _mm512_cmpge_epu16_mask(
            _mm512_add_epi16(_mm512_add_epi16(blue.high, green.high), red.high), leastSum);
        // The low half's mask must be the second operand to land in bits 0 .. 31. Each bit becomes
        // a byte of 0 or 0xff, repeated over its pixel's three channels; XOR with 0xff turns v
        // into 255 - v.
        const planes::Pixels flip = planes::spread(_mm512_movm_epi8(_mm512_kunpackd(high, low)));
        for (int k = 0; k < 3; ++k)
            _mm512_storeu_si512(out + 64 * k, _mm512_xor_si512(pixels.bytes[k], flip.bytes[k]));
    }
    solarizePlain(in, out, width - x, threshold);
}

} // namespace

void initPixelKernelsAvx512Vbmi(PixelKernels &kernels)
{
    // Only these four entries change; embossRow keeps what was set before.
    kernels.lookUp = lookUpAvx512Vbmi;
    kernels.filterChannel = filterChannelAvx512Vbmi;
    kernels.saturate = saturateAvx512Vbmi;
    kernels.solarize = solarizeAvx512Vbmi;
}

} // namespace fx
