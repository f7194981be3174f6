/*
 * Draws random numbers sixteen to a register, each lane running the generator on its own from a
 * precomputed start and jumping a whole block at a time. drawBlocks produces the scaled draws and
 * hands them to a callback, which stores them either as centred 16-bit offsets or as whole
 * numbers. A separate kernel repeats each draw for a pixel's three channels.
 */
#include "fx/effects/noise_draws.h"
#include "fx/effects/x86/noise_lanes.h"

#include <immintrin.h>

namespace fx {

namespace {

using noise_lanes::kLaneJumps;

inline __m512i multiplyHigh(__m512i a, __m512i scale)
{
    // The multiply reads only the low half of each 64-bit lane, so odd lanes are shifted down
    // first; scale needs no shift because all its lanes are equal.
    const __m512i even = _mm512_mul_epu32(a, scale);
    const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), scale);
    // The odd products already hold their high halves in the odd lanes, which 0xaaaa selects.
    return _mm512_mask_blend_epi32(0xaaaa, _mm512_srli_epi64(even, 32), odd);
}

// 32 draws make 96 channel offsets: three word permutes of one register.
void spreadOverChannelsAvx512(const std::int16_t *draws, int pixels, std::int16_t *channels)
{
    // Word 0 of the second register is channel 32, so it takes draw 32 / 3 = 10, whose first two
    // copies end the first register.
    alignas(64) std::int16_t indices[3][32];
    for (int i = 0; i < 96; ++i)
        indices[i / 32][i % 32] = static_cast<std::int16_t>(i / 3);
    __m512i permutes[3];
    for (int k = 0; k < 3; ++k)
        permutes[k] = _mm512_load_si512(indices[k]);
    int x = 0;
    for (; x + 32 <= pixels; x += 32) {
        const __m512i block = _mm512_loadu_si512(draws + x);
        for (int k = 0; k < 3; ++k)
            _mm512_storeu_si512(channels + 3 * x + 32 * k,
                                _mm512_permutexvar_epi16(permutes[k], block));
    }
    // Fewer than 32 draws remain, so no full register is read or written past the end.
    spreadOverChannelsPlain(draws + x, pixels - x, channels + 3 * x);
}

// Sixteen draws to a register: emit(at, first, second) takes the draws at .. at + 15 and
// at + 16 .. at + 31, for count rounded up to kDrawBlock.
template <typename Emit>
inline void drawBlocks(std::uint32_t seed, int spread, int count, Emit emit)
{
    const __m512i scale = _mm512_set1_epi32(static_cast<int>(noise_lanes::scaleOf(spread)));
    const __m512i blockMultiplier
        = _mm512_set1_epi32(static_cast<int>(kLaneJumps.block.multiplier));
    const __m512i blockIncrement = _mm512_set1_epi32(static_cast<int>(kLaneJumps.block.increment));
    const __m512i start = _mm512_set1_epi32(static_cast<int>(seed));
    __m512i lanes[2];
    // Lane j of register k starts at seed * multiplier + increment modulo 2^32, with entry 16 * k
    // + j of each table.
    for (int k = 0; k < 2; ++k)
        lanes[k] = _mm512_add_epi32(
            _mm512_mullo_epi32(start, _mm512_load_si512(kLaneJumps.firstMultipliers + 16 * k)),
            _mm512_load_si512(kLaneJumps.firstIncrements + 16 * k));
    // Emitting comes before stepping, or the first block would be skipped.
    for (int i = 0; i < count; i += kDrawBlock) {
        emit(i, multiplyHigh(lanes[0], scale), multiplyHigh(lanes[1], scale));
        for (int k = 0; k < 2; ++k)
            lanes[k]
                = _mm512_add_epi32(_mm512_mullo_epi32(lanes[k], blockMultiplier), blockIncrement);
    }
}

// Stores whole blocks, so offsets needs room for the rounded-up count: a count of 1 still writes
// 32 values.
void drawOffsetsAvx512(std::uint32_t seed, int spread, int count, std::int16_t *offsets)
{
    const __m512i half = _mm512_set1_epi32(spread / 2);
    drawBlocks(seed, spread, count, [&](int at, __m512i first, __m512i second) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(offsets + at),
                            _mm512_cvtsepi32_epi16(_mm512_sub_epi32(first, half)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(offsets + at + 16),
                            _mm512_cvtsepi32_epi16(_mm512_sub_epi32(second, half)));
    });
}

void drawWholeNumbersAvx512(std::uint32_t seed, int spread, int count, std::int32_t *draws)
{
    // For a count of 20 the masks are 0xffff and 0xf; for 10 they are 0x3ff and 0, so nothing past
    // count is written.
    const auto upTo = [&](int at) {
        const int left = count - at;
        return left >= 16 ? static_cast<__mmask16>(0xffff)
                          : static_cast<__mmask16>(left > 0 ? (1u << left) - 1 : 0);
    };
    drawBlocks(seed, spread, count, [&](int at, __m512i first, __m512i second) {
        _mm512_mask_storeu_epi32(draws + at, upTo(at), first);
        _mm512_mask_storeu_epi32(draws + at + 16, upTo(at + 16), second);
    });
}

} // namespace

void initNoiseKernelsAvx512(NoiseKernels &kernels)
{
    kernels.drawOffsets = drawOffsetsAvx512;
    kernels.drawWholeNumbers = drawWholeNumbersAvx512;
    kernels.spreadOverChannels = spreadOverChannelsAvx512;
}

} // namespace fx
