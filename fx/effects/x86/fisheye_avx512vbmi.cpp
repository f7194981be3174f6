#include "fx/effects/fisheye_kernels.h"

#include <immintrin.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace fx {

namespace {

using std::uint8_t;

uint8_t *pixelOf(const FisheyeQuarter &quarter, int x, int y)
{
    return quarter.to + y * quarter.toStride + 3 * x;
}

// 16 lanes of sampleAxis.
struct AxisLanes
{
    __m512i first;
    __m512i second;
    __m512 firstWeight;
    __m512 secondWeight;
};

// Positions this far from 0 are left to sampleAxis: below it the whole part fits 32 bits and
// the quotient by the size, taken in single precision, is off by at most one (relative error
// under 2^-23 on a quotient under 2^22), which one correction step mends.
constexpr float kFarPosition = 0x1p22F;

// The lanes in `far` worked out one by one by the plain rule. Apart and not inlined: its call
// to a plain function, where every vector register is the caller's to keep, and its arrays
// on the stack would otherwise cost every call of sampleAxisLanes a frame and spills.
__attribute__((noinline)) __m512i farLanes(__m512 position, __m512i wrapped, __mmask16 far,
                                           int size)
{
    alignas(64) float positions[16];
    alignas(64) int first[16];
    _mm512_store_ps(positions, position);
    _mm512_store_si512(first, wrapped);
    for (int i = 0; i < 16; ++i)
        if (far >> i & 1)
            first[i] = fisheyeFirstLine(positions[i], size);
    return _mm512_load_si512(first);
}

// The whole parts wrapped into the picture as the plain kernel wraps them.
__m512i wrappedLanes(__m512 position, __m512i wholes, int size)
{
    const __m512i zeros = _mm512_setzero_si512();
    const __m512i sizes = _mm512_set1_epi32(size);
    const __m512i magnitude = _mm512_abs_epi32(wholes);
    const __m512i quotient = _mm512_cvttps_epi32(
        _mm512_mul_ps(_mm512_cvtepi32_ps(magnitude), _mm512_set1_ps(1 / static_cast<float>(size))));
    __m512i remainder = _mm512_sub_epi32(magnitude, _mm512_mullo_epi32(quotient, sizes));
    remainder = _mm512_mask_add_epi32(remainder, _mm512_cmplt_epi32_mask(remainder, zeros),
                                      remainder, sizes);
    remainder = _mm512_mask_sub_epi32(remainder, _mm512_cmpge_epi32_mask(remainder, sizes),
                                      remainder, sizes);
    const __m512i wrapped = _mm512_mask_sub_epi32(remainder, _mm512_cmplt_epi32_mask(wholes, zeros),
                                                  _mm512_set1_epi32(size - 1), remainder);

    const __mmask16 far
        = _mm512_cmp_ps_mask(_mm512_abs_ps(position), _mm512_set1_ps(kFarPosition), _CMP_NLT_UQ);
    return far ? farLanes(position, wrapped, far, size) : wrapped;
}

AxisLanes sampleAxisLanes(__m512 position, int size)
{
    AxisLanes lanes;
    // Truncation gives the float of the whole part exactly, as the scalar cast there and back.
    const __m512 whole = _mm512_roundscale_ps(position, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __mmask16 ahead = _mm512_cmp_ps_mask(position, _mm512_setzero_ps(), _CMP_GE_OQ);
    // The fraction at or past 0, the gap before it.
    const __m512 part = _mm512_mask_sub_ps(_mm512_sub_ps(whole, position), ahead, position, whole);
    const __m512 rest = _mm512_sub_ps(_mm512_set1_ps(1), part);
    lanes.firstWeight = _mm512_mask_blend_ps(ahead, part, rest);
    lanes.secondWeight = _mm512_mask_blend_ps(ahead, rest, part);

    // Most samples lie within the picture, with nothing to wrap; a negative whole part, or
    // one beyond 32 bits, compares as a large unsigned number.
    const __m512i wholes = _mm512_cvttps_epi32(position);
    const __mmask16 inside = _mm512_cmplt_epu32_mask(wholes, _mm512_set1_epi32(size));
    lanes.first = inside == 0xffff ? wholes : wrappedLanes(position, wholes, size);
    const __m512i last = _mm512_set1_epi32(size - 1);
    lanes.second = _mm512_maskz_add_epi32(_mm512_cmpneq_epi32_mask(lanes.first, last), lanes.first,
                                          _mm512_set1_epi32(1));
    return lanes;
}

// The two neighbours along a row, blue, green, red twice, in the low six bytes.
std::uint64_t neighbourPair(const uint8_t *row, int first, int second)
{
    uint8_t bytes[8] = {};
    std::memcpy(bytes, row + 3 * first, 3);
    std::memcpy(bytes + 3, row + 3 * second, 3);
    std::uint64_t pair;
    std::memcpy(&pair, bytes, sizeof pair);
    return pair;
}

// Plain arrays, not std::array: this file is built with vector flags.
struct ByteIndices
{
    uint8_t at[64];
};

// Byte `offset` of each of the 16 quadwords in two registers, into the low byte of 16 dwords.
constexpr ByteIndices pairByte(int offset)
{
    ByteIndices indices {};
    for (int lane = 0; lane < 16; ++lane)
        indices.at[4 * lane] = static_cast<uint8_t>(8 * lane + offset);
    return indices;
}

constexpr ByteIndices kPairBytes[6]
    = {pairByte(0), pairByte(1), pairByte(2), pairByte(3), pairByte(4), pairByte(5)};
constexpr __mmask64 kDwordLowBytes = 0x1111111111111111;

// The low bytes of the 16 blue dwords, then of the 16 green ones.
constexpr ByteIndices kBlueThenGreen = [] {
    ByteIndices indices {};
    for (int lane = 0; lane < 16; ++lane) {
        indices.at[lane] = static_cast<uint8_t>(4 * lane);
        indices.at[16 + lane] = static_cast<uint8_t>(64 + 4 * lane);
    }
    return indices;
}();

// 16 pixels of blue, green, red from the blue-then-green register and the red dwords, lane 0
// first or, for the mirror columns that run right to left, lane 15 first.
constexpr ByteIndices interleaved(bool reversed)
{
    ByteIndices indices {};
    for (int pixel = 0; pixel < 16; ++pixel) {
        const int lane = reversed ? 15 - pixel : pixel;
        indices.at[3 * pixel] = static_cast<uint8_t>(lane);
        indices.at[3 * pixel + 1] = static_cast<uint8_t>(16 + lane);
        indices.at[3 * pixel + 2] = static_cast<uint8_t>(64 + 4 * lane);
    }
    return indices;
}

constexpr ByteIndices kLeftToRight = interleaved(false);
constexpr ByteIndices kRightToLeft = interleaved(true);

inline __m512i loadIndices(const ByteIndices &indices)
{
    return _mm512_loadu_si512(indices.at);
}

// Byte `indices` of two registers of neighbour pairs, as 16 floats.
inline __m512 channelValues(__m512i low, __m512i indices, __m512i high)
{
    return _mm512_cvtepi32_ps(_mm512_maskz_permutex2var_epi8(kDwordLowBytes, low, indices, high));
}

inline long long pairAt(const uint8_t *bits, int offset)
{
    long long pair;
    std::memcpy(&pair, bits + offset, sizeof pair);
    return pair;
}

// The neighbour pairs at eight byte offsets. Plain loads: here a gather is slower, the more so
// when the lines are not in the cache yet.
inline __m512i pairsAt(const uint8_t *bits, const int *at)
{
    return _mm512_set_epi64(pairAt(bits, at[7]), pairAt(bits, at[6]), pairAt(bits, at[5]),
                            pairAt(bits, at[4]), pairAt(bits, at[3]), pairAt(bits, at[2]),
                            pairAt(bits, at[1]), pairAt(bits, at[0]));
}

// Blends 16 pixels from their four neighbours each and stores the bytes that storeMask picks.
void blendLanes(const FisheyeQuarter &from, const AxisLanes &across, const AxisLanes &down,
                uint8_t *out, __mmask64 storeMask, const ByteIndices &order)
{
    // A neighbour pair is read as one quadword; in the last two columns that would run past
    // the row, so those rare lanes read from the start of the picture and are mended below.
    // Offsets fit 32 bits (see fisheyeAvx512).
    const __mmask16 atEnd
        = _mm512_cmpgt_epi32_mask(across.first, _mm512_set1_epi32(from.fromWidth - 3));
    const __m512i stride = _mm512_set1_epi32(static_cast<int>(from.fromStride));
    const __m512i columnBytes
        = _mm512_add_epi32(across.first, _mm512_add_epi32(across.first, across.first));
    const __m512i top = _mm512_add_epi32(_mm512_mullo_epi32(down.first, stride), columnBytes);
    // The row below is the next one, or row 0 past the last.
    const __m512i bottom = _mm512_mask_mov_epi32(
        _mm512_add_epi32(top, stride), _mm512_cmpeq_epi32_mask(down.second, _mm512_setzero_si512()),
        columnBytes);
    const auto inside = static_cast<__mmask16>(~atEnd);
    const __m512i safeTop = _mm512_maskz_mov_epi32(inside, top);
    const __m512i safeBottom = _mm512_maskz_mov_epi32(inside, bottom);
    alignas(64) int at[32];
    _mm512_store_si512(at, safeTop);
    _mm512_store_si512(at + 16, safeBottom);
    __m512i topLow = pairsAt(from.from, at);
    __m512i topHigh = pairsAt(from.from, at + 8);
    __m512i bottomLow = pairsAt(from.from, at + 16);
    __m512i bottomHigh = pairsAt(from.from, at + 24);
    if (atEnd) {
        alignas(64) std::uint64_t pairs[32];
        _mm512_store_si512(pairs, topLow);
        _mm512_store_si512(pairs + 8, topHigh);
        _mm512_store_si512(pairs + 16, bottomLow);
        _mm512_store_si512(pairs + 24, bottomHigh);
        alignas(64) int first[16];
        alignas(64) int second[16];
        alignas(64) int top[16];
        alignas(64) int bottom[16];
        _mm512_store_si512(first, across.first);
        _mm512_store_si512(second, across.second);
        _mm512_store_si512(top, down.first);
        _mm512_store_si512(bottom, down.second);
        for (int i = 0; i < 16; ++i)
            if (atEnd >> i & 1) {
                pairs[i] = neighbourPair(from.from + top[i] * from.fromStride, first[i], second[i]);
                pairs[16 + i]
                    = neighbourPair(from.from + bottom[i] * from.fromStride, first[i], second[i]);
            }
        topLow = _mm512_load_si512(pairs);
        topHigh = _mm512_load_si512(pairs + 8);
        bottomLow = _mm512_load_si512(pairs + 16);
        bottomHigh = _mm512_load_si512(pairs + 24);
    }

    // Per channel the same products, sums and rounding as blendFourNeighbours, lane by lane.
    __m512i channels[3];
    for (int c = 0; c < 3; ++c) {
        const __m512i firstByte = loadIndices(kPairBytes[c]);
        const __m512i secondByte = loadIndices(kPairBytes[3 + c]);
        const __m512 topLeft = channelValues(topLow, firstByte, topHigh);
        const __m512 topRight = channelValues(topLow, secondByte, topHigh);
        const __m512 bottomLeft = channelValues(bottomLow, firstByte, bottomHigh);
        const __m512 bottomRight = channelValues(bottomLow, secondByte, bottomHigh);
        __m512 sum = _mm512_mul_ps(_mm512_mul_ps(topLeft, across.firstWeight), down.firstWeight);
        sum = _mm512_add_ps(
            sum, _mm512_mul_ps(_mm512_mul_ps(topRight, across.secondWeight), down.firstWeight));
        sum = _mm512_add_ps(
            sum, _mm512_mul_ps(_mm512_mul_ps(bottomLeft, across.firstWeight), down.secondWeight));
        sum = _mm512_add_ps(
            sum, _mm512_mul_ps(_mm512_mul_ps(bottomRight, across.secondWeight), down.secondWeight));
        // The current rounding mode, as lrint.
        channels[c] = _mm512_cvtps_epi32(sum);
    }
    const __m512i blueGreen
        = _mm512_permutex2var_epi8(channels[0], loadIndices(kBlueThenGreen), channels[1]);
    _mm512_mask_storeu_epi8(out, storeMask,
                            _mm512_permutex2var_epi8(blueGreen, loadIndices(order), channels[2]));
}

// The 16 columns x .. x + 15 of row y (the first `lanes` of them) with their mirror pixels;
// every one of them must have a mirror column.
void quarterLanes(const FisheyeQuarter &quarter, int y, int x, int lanes)
{
    const FisheyeQuarter &lens = quarter;
    const __m512 zero = _mm512_setzero_ps();
    const __m512 one = _mm512_set1_ps(1);
    const __m512 centreX = _mm512_set1_ps(lens.centreX);
    const __m512 centreY = _mm512_set1_ps(lens.centreY);

    // throughLens, lane by lane.
    const __m512i columns
        = _mm512_add_epi32(_mm512_set1_epi32(x),
                           _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
    const __m512 dx = _mm512_sub_ps(_mm512_cvtepi32_ps(columns), centreX);
    const __m512 dy = _mm512_set1_ps(static_cast<float>(y) - lens.centreY);
    const __m512 distance
        = _mm512_sqrt_ps(_mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy)));
    const __m512 toEdge = _mm512_sub_ps(one, _mm512_div_ps(distance, _mm512_set1_ps(lens.radius)));
    const __m512 newDistance = _mm512_mul_ps(_mm512_sub_ps(_mm512_div_ps(one, toEdge), one),
                                             _mm512_set1_ps(lens.radius / 2));
    __m512 offsetX = _mm512_div_ps(_mm512_mul_ps(dx, newDistance), distance);
    __m512 offsetY = _mm512_div_ps(_mm512_mul_ps(dy, newDistance), distance);
    // On the rim a pixel keeps its own colour: sampled at its own place, the weights are 1
    // and 0 and give it back exactly (x 1 and + 0 are exact), as ownPixel does.
    const __mmask16 onRim = _mm512_cmp_ps_mask(toEdge, zero, _CMP_EQ_OQ);
    offsetX = _mm512_mask_mov_ps(offsetX, onRim, dx);
    offsetY = _mm512_mask_mov_ps(offsetY, onRim, dy);
    const __mmask16 atCentre = _mm512_cmp_ps_mask(distance, zero, _CMP_EQ_OQ);
    offsetX = _mm512_mask_mov_ps(offsetX, atCentre, zero);
    offsetY = _mm512_mask_mov_ps(offsetY, atCentre, zero);

    const AxisLanes left = sampleAxisLanes(_mm512_add_ps(centreX, offsetX), quarter.fromWidth);
    const AxisLanes right = sampleAxisLanes(_mm512_sub_ps(centreX, offsetX), quarter.fromWidth);
    const AxisLanes top = sampleAxisLanes(_mm512_add_ps(centreY, offsetY), quarter.fromHeight);

    // The mirror columns run from width - x down to width - x - 15.
    const __mmask64 all = (__mmask64 {1} << 48) - 1;
    const __mmask64 leftMask = (__mmask64 {1} << 3 * lanes) - 1;
    const __mmask64 rightMask = all & ~((__mmask64 {1} << 3 * (16 - lanes)) - 1);
    const int rightColumn = quarter.width - x - 15;
    blendLanes(quarter, left, top, pixelOf(quarter, x, y), leftMask, kLeftToRight);
    blendLanes(quarter, right, top, pixelOf(quarter, rightColumn, y), rightMask, kRightToLeft);
    const int mirrorY = quarter.height - y;
    if (mirrorY != y && mirrorY < quarter.height) {
        const AxisLanes bottom
            = sampleAxisLanes(_mm512_sub_ps(centreY, offsetY), quarter.fromHeight);
        blendLanes(quarter, left, bottom, pixelOf(quarter, x, mirrorY), leftMask, kLeftToRight);
        blendLanes(quarter, right, bottom, pixelOf(quarter, rightColumn, mirrorY), rightMask,
                   kRightToLeft);
    }
}

// Columns 1 .. (width - 1) / 2 have a mirror column of their own and go 16 at a time; from
// this width on the mirror lanes of the last 16 stay within their row, and a neighbour pair
// read from the start of the picture stays within it. Byte offsets into the source are worked
// out in 32 bits. Other columns and pictures take the plain kernel.
constexpr int kLeastLanesWidth = 32;

void lensSpanAvx512Vbmi(const FisheyeQuarter &quarter, int y, int first, int end)
{
    const int lastLaneColumn = (quarter.width - 1) / 2;
    const int laneFirst = first > 1 ? first : 1;
    const int laneEnd = end < lastLaneColumn + 1 ? end : lastLaneColumn + 1;
    if (quarter.width < kLeastLanesWidth || quarter.fromStride * quarter.fromHeight > INT32_MAX
        || laneFirst >= laneEnd) {
        lensSpanPlain(quarter, y, first, end);
        return;
    }
    lensSpanPlain(quarter, y, first, laneFirst);
    for (int x = laneFirst; x < laneEnd; x += 16)
        quarterLanes(quarter, y, x, laneEnd - x < 16 ? laneEnd - x : 16);
    lensSpanPlain(quarter, y, laneEnd, end);
}

} // namespace

void initFisheyeKernelsAvx512Vbmi(FisheyeKernels &kernels)
{
    kernels.lensSpan = lensSpanAvx512Vbmi;
}

} // namespace fx
