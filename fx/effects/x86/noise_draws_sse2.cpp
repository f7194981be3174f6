/*
 * Draws random numbers four to a register and applies them to pixel bytes. The generator runs as
 * parallel lanes, each stepping a whole block at a time, and drawBlocks passes the scaled draws to
 * a callback in ascending order. The other two kernels repeat each draw over three channels and
 * add offsets to bytes with clamping; both leave their tails to the plain versions.
 */
#include "fx/effects/noise_draws.h"
#include "fx/effects/x86/noise_lanes.h"

#include <emmintrin.h>

namespace fx {

namespace {

using noise_lanes::kLaneJumps;

// SSE2 has no 32-bit lane multiply: the low halves of the even and odd lanes' 64-bit products.
__m128i multiplyLow(__m128i a, __m128i b)
{
    // Both operands are shifted for the odd lanes because the starting multipliers differ from
    // lane to lane.
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    // Each shuffle gathers dwords 0 and 2, the low halves, and the unpack interleaves them back
    // into lane order: even, odd, even, odd.
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// The high halves: RandomGenerator::next's (seed * n) >> 32.
__m128i multiplyHigh(__m128i a, __m128i scale)
{
    // As in multiplyLow, but dwords 1 and 3 are kept. With a at 0x80000000 and scale at 10 the
    // product is 5 * 2^32, giving 5.
    const __m128i even = _mm_mul_epu32(a, scale);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), scale);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 3, 1)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 3, 1)));
}

// The draws of count rounded up to kDrawBlock, a block at a time: emit(at, first, second)
// takes the draws at .. at + 3 and at + 4 .. at + 7 as whole numbers.
template <typename Emit> void drawBlocks(std::uint32_t seed, int spread, int count, Emit emit)
{
    // Registers are emitted in pairs, so this count has to be even.
    constexpr int kRegisters = kDrawBlock / 4;
    const __m128i scale = _mm_set1_epi32(static_cast<int>(noise_lanes::scaleOf(spread)));
    const __m128i blockMultiplier = _mm_set1_epi32(static_cast<int>(kLaneJumps.block.multiplier));
    const __m128i blockIncrement = _mm_set1_epi32(static_cast<int>(kLaneJumps.block.increment));
    __m128i lanes[kRegisters];
    for (int k = 0; k < kRegisters; ++k) {
        // These are aligned loads: both tables must sit on 16-byte boundaries.
        const auto at = [&](const std::uint32_t *values) {
            return _mm_load_si128(reinterpret_cast<const __m128i *>(values + 4 * k));
        };
        lanes[k] = _mm_add_epi32(
            multiplyLow(_mm_set1_epi32(static_cast<int>(seed)), at(kLaneJumps.firstMultipliers)),
            at(kLaneJumps.firstIncrements));
    }
    // A partial last block is still emitted in full, so callbacks see draws beyond count; a count
    // of 0 emits nothing.
    for (int i = 0; i < count; i += kDrawBlock)
        for (int k = 0; k < kRegisters; k += 2) {
            emit(i + 4 * k, multiplyHigh(lanes[k], scale), multiplyHigh(lanes[k + 1], scale));
            // A pair steps only after it is emitted, and by a whole block, since the block's other
            // lanes cover the draws in between.
            for (int m = k; m < k + 2; ++m)
                lanes[m] = _mm_add_epi32(multiplyLow(lanes[m], blockMultiplier), blockIncrement);
        }
}

void drawOffsetsSse2(std::uint32_t seed, int spread, int count, std::int16_t *offsets)
{
    // Centres the draws: with a spread of 21, half is 10 and a draw of 0 becomes -10.
    const __m128i half = _mm_set1_epi32(spread / 2);
    drawBlocks(seed, spread, count, [&](int at, __m128i first, __m128i second) {
        // The pack saturates to 16 bits and keeps draw order, first in the low half. Whole blocks
        // are stored, so offsets needs room for count rounded up to kDrawBlock.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(offsets + at),
                         _mm_packs_epi32(_mm_sub_epi32(first, half), _mm_sub_epi32(second, half)));
    });
}

void drawWholeNumbersSse2(std::uint32_t seed, int spread, int count, std::int32_t *draws)
{
    // Takes the partial last block, so draws needs room for count values only.
    alignas(16) std::int32_t last[kDrawBlock];
    const int whole = count / kDrawBlock * kDrawBlock;
    drawBlocks(seed, spread, count, [&](int at, __m128i first, __m128i second) {
        // With a block of 32 and a count of 40, whole is 32: draws 32 to 63 land in last, and the
        // loop below copies the first 8.
        std::int32_t *to = at < whole ? draws + at : last + at - whole;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), first);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 4), second);
    });
    for (int i = whole; i < count; ++i)
        draws[i] = last[i - whole];
}

// Eight draws to 24 channels a step, each output register two word shuffles of a dword
// shuffle: d0 d0 d0 d1 d1 d1 d2 d2, d2 d3 d3 d3 d4 d4 d4 d5, d5 d5 d6 d6 d6 d7 d7 d7.
void spreadOverChannelsSse2(const std::int16_t *draws, int pixels, std::int16_t *channels)
{
    int x = 0;
    for (; x + 8 <= pixels; x += 8) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(draws + x));
        // Word shuffles move words only within their own half, so the dword shuffle first brings
        // each half the pairs it needs: here d0 d1 d0 d1 and d0 d1 d2 d3.
        const __m128i first
            = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 0, 0)),
                                                      _MM_SHUFFLE(1, 0, 0, 0)),
                                  _MM_SHUFFLE(2, 2, 1, 1));
        const __m128i second
            = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(d, _MM_SHUFFLE(2, 2, 1, 1)),
                                                      _MM_SHUFFLE(1, 1, 1, 0)),
                                  _MM_SHUFFLE(1, 0, 0, 0));
        const __m128i third
            = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(d, _MM_SHUFFLE(3, 3, 3, 2)),
                                                      _MM_SHUFFLE(2, 2, 1, 1)),
                                  _MM_SHUFFLE(1, 1, 1, 0));
        __m128i *const out = reinterpret_cast<__m128i *>(channels + 3 * x);
        _mm_storeu_si128(out, first);
        _mm_storeu_si128(out + 1, second);
        _mm_storeu_si128(out + 2, third);
    }
    // Takes the last 0 to 7 pixels; channels advances three for each draw.
    spreadOverChannelsPlain(draws + x, pixels - x, channels + 3 * x);
}

// A saturating 16-bit add, then a pack that saturates to 0 .. 255.
void addOffsetsSse2(std::uint8_t *bytes, const std::int16_t *offsets, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const auto offsetsAt
        = [&](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(offsets + at)); };
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        // Widening with zeros keeps bytes unsigned, so the sums are signed words: 250 + 20 gives
        // 270, packed to 255, and 5 - 20 gives -15, packed to 0.
        const __m128i low = _mm_adds_epi16(_mm_unpacklo_epi8(packed, zero), offsetsAt(i));
        const __m128i high = _mm_adds_epi16(_mm_unpackhi_epi8(packed, zero), offsetsAt(i + 8));
        // Both halves were computed from the loaded copy, so the bytes can be overwritten in
        // place.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes + i), _mm_packus_epi16(low, high));
    }
    addOffsetsPlain(bytes + i, offsets + i, count - i);
}

} // namespace

// Sets all four of these entries, which a wider setter may then replace.
void initNoiseKernelsSse2(NoiseKernels &kernels)
{
    kernels.drawOffsets = drawOffsetsSse2;
    kernels.drawWholeNumbers = drawWholeNumbersSse2;
    kernels.spreadOverChannels = spreadOverChannelsSse2;
    kernels.addOffsets = addOffsetsSse2;
}

} // namespace fx
