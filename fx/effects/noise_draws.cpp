/*
 * Turns one seed into a row of random draws by running 32 lanes side by side, each a different
 * number of steps ahead of the seed and each moving on 32 steps per block. The high half of lane
 * times spread is the draw, stored either centred as a 16-bit offset or as a plain whole number.
 * The public functions pick AVX-512 or SSE2 at run time, and both paths read the same jump table,
 * so they give equal values. The last two functions take such offsets to the pixels: one repeats a
 * draw over three channels, the other adds offsets to bytes with clamping.
 */
#include "fx/effects/noise_draws.h"

#include "fx/effects/cpu_features.h"
#include "fx/effects/random_jump.h"
#include "imaging/numeric.h"

#include <algorithm>
#include <array>

#include <immintrin.h>

namespace fx {

namespace {

// Seeds of lanes 1 .. kDrawBlock steps on from the row's seed, and the jump of one block.
struct LaneJumps
{
    // The 64-byte alignment is required, since both paths read these arrays with aligned loads, 16
    // or 64 bytes at a time.
    alignas(64) std::array<std::uint32_t, kDrawBlock> firstMultipliers;
    alignas(64) std::array<std::uint32_t, kDrawBlock> firstIncrements;
    RandomJump block;
};

constexpr LaneJumps makeLaneJumps()
{
    LaneJumps jumps {};
    for (int j = 0; j < kDrawBlock; ++j) {
        // Lane j is j + 1 steps on, not j, because a draw comes from the seed after it has
        // stepped: lane 0 already holds the seed of the first draw.
        const RandomJump jump = RandomJump::steps(j + 1);
        jumps.firstMultipliers[j] = jump.multiplier;
        jumps.firstIncrements[j] = jump.increment;
    }
    jumps.block = RandomJump::steps(kDrawBlock);
    return jumps;
}

// Built at compile time, so no row pays for working out the jumps.
constexpr LaneJumps kLaneJumps = makeLaneJumps();

// RandomGenerator::next's scale: 0 draws only zeros.
std::uint32_t scaleOf(int spread)
{
    // A negative spread becomes 0 here; cast directly it would turn into a huge unsigned scale.
    return static_cast<std::uint32_t>(spread > 0 ? spread : 0);
}

// SSE2 has no 32-bit lane multiply: the low halves of the even and odd lanes' 64-bit products.
__m128i multiplyLow(__m128i a, __m128i b)
{
    // The multiply reads only lanes 0 and 2, so a second one takes lanes 1 and 3 shifted down. The
    // shuffles gather each product's low half and the unpack interleaves them back into lane order
    // 0, 1, 2, 3.
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// The high halves: RandomGenerator::next's (seed * n) >> 32.
__m128i multiplyHigh(__m128i a, __m128i scale)
{
    // The scale is the same in every lane, so only a needs shifting for the odd lanes. With a seed
    // of 0x80000000 and a scale of 10 the product's high half is 5; the result always stays below
    // the scale, unless that is 0.
    const __m128i even = _mm_mul_epu32(a, scale);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), scale);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 3, 1)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 3, 1)));
}

FX_AVX512_BEGIN

FX_AVX512 inline __m512i multiplyHigh512(__m512i a, __m512i scale)
{
    const __m512i even = _mm512_mul_epu32(a, scale);
    const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), scale);
    // The odd products' high halves already lie in the odd lanes, so only the even ones are
    // shifted down before the blend; mask 0xaaaa takes the odd lanes from odd.
    return _mm512_mask_blend_epi32(0xaaaa, _mm512_srli_epi64(even, 32), odd);
}

// 32 draws make 96 channel offsets: three word permutes of one register. Returns how many
// pixels it has done, a multiple of 32.
FX_AVX512 int spreadBlocksAvx512(const std::int16_t *draws, int pixels, std::int16_t *channels)
{
    alignas(64) std::int16_t indices[3][32];
    // Output word i takes draw i / 3. Draw 10 straddles two registers: words 30 and 31 end the
    // first, word 32 starts the second.
    for (int i = 0; i < 96; ++i)
        indices[i / 32][i % 32] = static_cast<std::int16_t>(i / 3);
    __m512i permutes[3];
    for (int k = 0; k < 3; ++k)
        permutes[k] = _mm512_load_si512(indices[k]);
    int x = 0;
    // Only full groups of 32 are done, so nothing is read or written past the end; of 100 pixels,
    // 96 are done here and 4 are left to the caller.
    for (; x + 32 <= pixels; x += 32) {
        const __m512i block = _mm512_loadu_si512(draws + x);
        for (int k = 0; k < 3; ++k)
            _mm512_storeu_si512(channels + 3 * x + 32 * k,
                                _mm512_permutexvar_epi16(permutes[k], block));
    }
    return x;
}

FX_AVX512_END

// The draws of count rounded up to kDrawBlock, a block at a time: emit(at, first, second)
// takes the draws at .. at + 3 and at + 4 .. at + 7 as whole numbers.
template <typename Emit> void drawBlocksSse2(std::uint32_t seed, int spread, int count, Emit emit)
{
    constexpr int kRegisters = kDrawBlock / 4;
    const __m128i scale = _mm_set1_epi32(static_cast<int>(scaleOf(spread)));
    const __m128i blockMultiplier = _mm_set1_epi32(static_cast<int>(kLaneJumps.block.multiplier));
    const __m128i blockIncrement = _mm_set1_epi32(static_cast<int>(kLaneJumps.block.increment));
    __m128i lanes[kRegisters];
    for (int k = 0; k < kRegisters; ++k) {
        const auto at = [&](const std::array<std::uint32_t, kDrawBlock> &values) {
            return _mm_load_si128(reinterpret_cast<const __m128i *>(values.data() + 4 * k));
        };
        // Each lane becomes seed * multiplier + increment, wrapping at 32 bits, which lands it
        // directly on its own step without passing through those between.
        lanes[k] = _mm_add_epi32(
            multiplyLow(_mm_set1_epi32(static_cast<int>(seed)), at(kLaneJumps.firstMultipliers)),
            at(kLaneJumps.firstIncrements));
    }
    // Lanes are emitted before they advance, because they start out on the first block's seeds. A
    // count of 40 runs two blocks and emits 64 draws, so the receiver must have room for the
    // surplus or drop it.
    for (int i = 0; i < count; i += kDrawBlock)
        for (int k = 0; k < kRegisters; k += 2) {
            emit(i + 4 * k, multiplyHigh(lanes[k], scale), multiplyHigh(lanes[k + 1], scale));
            for (int m = k; m < k + 2; ++m)
                lanes[m] = _mm_add_epi32(multiplyLow(lanes[m], blockMultiplier), blockIncrement);
        }
}

FX_AVX512_BEGIN

// As drawBlocksSse2, sixteen draws to a register: emit(at, first, second) takes the draws
// at .. at + 15 and at + 16 .. at + 31.
template <typename Emit>
FX_AVX512 inline void drawBlocksAvx512(std::uint32_t seed, int spread, int count, Emit emit)
{
    const __m512i scale = _mm512_set1_epi32(static_cast<int>(scaleOf(spread)));
    const __m512i blockMultiplier
        = _mm512_set1_epi32(static_cast<int>(kLaneJumps.block.multiplier));
    const __m512i blockIncrement = _mm512_set1_epi32(static_cast<int>(kLaneJumps.block.increment));
    const __m512i start = _mm512_set1_epi32(static_cast<int>(seed));
    // Two registers of sixteen hold all 32 lanes, in draw order.
    __m512i lanes[2];
    for (int k = 0; k < 2; ++k)
        lanes[k] = _mm512_add_epi32(
            _mm512_mullo_epi32(start,
                               _mm512_load_si512(kLaneJumps.firstMultipliers.data() + 16 * k)),
            _mm512_load_si512(kLaneJumps.firstIncrements.data() + 16 * k));
    for (int i = 0; i < count; i += kDrawBlock) {
        emit(i, multiplyHigh512(lanes[0], scale), multiplyHigh512(lanes[1], scale));
        for (int k = 0; k < 2; ++k)
            lanes[k]
                = _mm512_add_epi32(_mm512_mullo_epi32(lanes[k], blockMultiplier), blockIncrement);
    }
}

FX_AVX512_END

} // namespace

namespace detail {

void drawOffsetsSse2(std::uint32_t seed, int spread, int count, std::int16_t *offsets)
{
    // Centres the draws: a spread of 10 gives 0 .. 9, stored as -5 .. 4.
    const __m128i half = _mm_set1_epi32(spread / 2);
    drawBlocksSse2(seed, spread, count, [&](int at, __m128i first, __m128i second) {
        // The pack narrows with signed saturation and keeps first's four values ahead of second's,
        // so the order of the draws survives.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(offsets + at),
                         _mm_packs_epi32(_mm_sub_epi32(first, half), _mm_sub_epi32(second, half)));
    });
}

void drawWholeNumbersSse2(std::uint32_t seed, int spread, int count, std::int32_t *draws)
{
    // The caller's buffer ends exactly at count, so a partial last block is written here and only
    // its wanted part copied out.
    alignas(16) std::int32_t last[kDrawBlock];
    const int whole = count / kDrawBlock * kDrawBlock;
    drawBlocksSse2(seed, spread, count, [&](int at, __m128i first, __m128i second) {
        // With a count of 40, whole is 32: draws 0 .. 31 go straight to the caller, 32 .. 63 into
        // last, and the final copy takes 8 of them. When count is a multiple of 32, that copy
        // takes none.
        std::int32_t *to = at < whole ? draws + at : last + at - whole;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), first);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 4), second);
    });
    std::copy(last, last + count - whole, draws + whole);
}

FX_AVX512_BEGIN

FX_AVX512 void drawOffsetsAvx512(std::uint32_t seed, int spread, int count, std::int16_t *offsets)
{
    const __m512i half = _mm512_set1_epi32(spread / 2);
    drawBlocksAvx512(seed, spread, count, [&](int at, __m512i first, __m512i second) FX_AVX512 {
        // Each register of sixteen narrows to half its width with signed saturation, hence two
        // stores, 16 offsets apart.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(offsets + at),
                            _mm512_cvtsepi32_epi16(_mm512_sub_epi32(first, half)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(offsets + at + 16),
                            _mm512_cvtsepi32_epi16(_mm512_sub_epi32(second, half)));
    });
}

FX_AVX512 void drawWholeNumbersAvx512(std::uint32_t seed, int spread, int count,
                                      std::int32_t *draws)
{
    // One mask bit per draw still wanted. With a count of 40, the store at 32 gets mask 0xff and
    // the one at 48 gets 0, which writes nothing; the max keeps the shift from going negative
    // there.
    const auto upTo = [&](int at) FX_AVX512 {
        return count - at >= 16 ? static_cast<__mmask16>(0xffff)
                                : static_cast<__mmask16>((1u << std::max(count - at, 0)) - 1);
    };
    drawBlocksAvx512(seed, spread, count, [&](int at, __m512i first, __m512i second) FX_AVX512 {
        _mm512_mask_storeu_epi32(draws + at, upTo(at), first);
        _mm512_mask_storeu_epi32(draws + at + 16, upTo(at + 16), second);
    });
}

FX_AVX512_END

} // namespace detail

void drawOffsets(std::uint32_t seed, int spread, int count, std::int16_t *offsets)
{
    // Either path fills whole blocks of kDrawBlock, so the buffer's size does not depend on the
    // processor.
    if (hasAvx512Bw())
        detail::drawOffsetsAvx512(seed, spread, count, offsets);
    else
        detail::drawOffsetsSse2(seed, spread, count, offsets);
}

void drawWholeNumbers(std::uint32_t seed, int spread, int count, std::int32_t *draws)
{
    if (hasAvx512Bw())
        detail::drawWholeNumbersAvx512(seed, spread, count, draws);
    else
        detail::drawWholeNumbersSse2(seed, spread, count, draws);
}

void spreadOverChannels(const std::int16_t *draws, int pixels, std::int16_t *channels)
{
    // The scalar loop starts where the vector pass stopped, or at 0 when there was none.
    for (int x = hasAvx512Bw() ? spreadBlocksAvx512(draws, pixels, channels) : 0; x < pixels; ++x)
        channels[3 * x] = channels[3 * x + 1] = channels[3 * x + 2] = draws[x];
}

// A saturating 16-bit add, then a pack that saturates to 0 .. 255.
void addOffsets(std::uint8_t *bytes, const std::int16_t *offsets, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const auto offsetsAt
        = [&](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(offsets + at)); };
    int i = 0;
    // Bytes are widened to 16 bits by interleaving with zero. The add must saturate: 255 + 32767
    // would otherwise wrap to a negative number and be packed to 0 instead of 255.
    for (; i + 16 <= count; i += 16) {
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        const __m128i low = _mm_adds_epi16(_mm_unpacklo_epi8(packed, zero), offsetsAt(i));
        const __m128i high = _mm_adds_epi16(_mm_unpackhi_epi8(packed, zero), offsetsAt(i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes + i), _mm_packus_epi16(low, high));
    }
    // The last count % 16 bytes are added as int, where a byte plus a 16-bit offset cannot
    // overflow.
    for (; i < count; ++i)
        bytes[i] = imaging::ClampByte(bytes[i] + offsets[i]);
}

} // namespace fx
