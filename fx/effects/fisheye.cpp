#include "fx/effects/fisheye.h"
#include "fx/effects/warp.h"

#include "fx/effects/cpu_features.h"
#include "fx/effects/row_bands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include <immintrin.h>

namespace fx {

using imaging::RowView;
using std::uint8_t;

namespace {

// One axis of a fisheye sample: the first of the two neighbouring source lines, already
// wrapped into the picture, the second (past the last line it is line 0) and their weights.
struct AxisSample
{
    int first;
    int second;
    float firstWeight;
    float secondWeight;
};

// value mod size for a value of at least 0.
long long remainderOf(long long value, int size)
{
    if (value < size)
        return value;
    if (value < 2LL * size)
        return value - size;
    return value % size;
}

inline AxisSample sampleAxis(float position, int size)
{
    // The sample can lie far outside the picture near the lens edge, beyond int range.
    long long whole = static_cast<long long>(position);
    AxisSample sample;
    if (position >= 0) {
        const float fraction = position - static_cast<float>(whole);
        sample.firstWeight = 1 - fraction;
        sample.secondWeight = fraction;
    } else {
        const float gap = static_cast<float>(whole) - position;
        sample.firstWeight = gap;
        sample.secondWeight = 1 - gap;
    }
    // Wrapped into the picture; most samples lie within one turn, where a subtraction does
    // what the slow 64-bit remainder would.
    if (whole < 0)
        whole = (size - 1) - remainderOf(-whole, size);
    else if (whole > size - 1)
        whole = remainderOf(whole, size);
    sample.first = static_cast<int>(whole);
    sample.second = sample.first + 1 > size - 1 ? 0 : sample.first + 1;
    return sample;
}

// One output pixel as the sum of four source pixels, each weighted by a product of two
// weights. Gathered first and blended after, so the source lines of many pixels are on their
// way from memory at once: near the rim of a strong lens neighbouring pixels sample points
// far apart, and each would otherwise wait for its own cache misses in turn.
struct Blend
{
    const uint8_t *topLeft;
    const uint8_t *topRight;
    const uint8_t *bottomLeft;
    const uint8_t *bottomRight;
    uint8_t *out;
    float acrossFirst;
    float acrossSecond;
    float downFirst;
    float downSecond;
};

Blend fourNeighbours(const RowView &source, const AxisSample &across, const AxisSample &down,
                     uint8_t *out)
{
    const uint8_t *top = source.row(down.first);
    const uint8_t *bottom = source.row(down.second);
    const Blend blend {top + 3 * across.first,
                       top + 3 * across.second,
                       bottom + 3 * across.first,
                       bottom + 3 * across.second,
                       out,
                       across.firstWeight,
                       across.secondWeight,
                       down.firstWeight,
                       down.secondWeight};
    __builtin_prefetch(blend.topLeft);
    __builtin_prefetch(blend.bottomLeft);
    __builtin_prefetch(blend.topRight);
    __builtin_prefetch(blend.bottomRight);
    return blend;
}

// A pixel exactly on the rim keeps its own colour: weights 1 and 0 give it back exactly
// (x 1 and + 0 are exact).
Blend ownPixel(const RowView &source, int x, int y, uint8_t *out)
{
    const uint8_t *own = source.pixel(x, y);
    return {own, own, own, own, out, 1, 0, 1, 0};
}

// Blend is taken by value: the byte stores could otherwise alias the weights.
void blendFourNeighbours(const Blend blend)
{
    float sums[3];
    for (int channel = 0; channel < 3; ++channel) {
        float sum = blend.topLeft[channel] * blend.acrossFirst * blend.downFirst;
        sum += blend.topRight[channel] * blend.acrossSecond * blend.downFirst;
        sum += blend.bottomLeft[channel] * blend.acrossFirst * blend.downSecond;
        sum += blend.bottomRight[channel] * blend.acrossSecond * blend.downSecond;
        sums[channel] = sum;
    }
    for (int channel = 0; channel < 3; ++channel)
        blend.out[channel] = static_cast<uint8_t>(std::lrint(sums[channel]));
}

struct Lens
{
    float centreX;
    float centreY;
    float radius;
};

// Where the lens sends the pixel at (centreX + dx, centreY + dy): to the source point at
// (centreX + offsetX, centreY + offsetY), or nowhere (it keeps its own colour) exactly on the
// rim, where the lens formula divides by zero.
struct LensSample
{
    bool onRim;
    float offsetX;
    float offsetY;
};

LensSample throughLens(const Lens &lens, float dx, float dy)
{
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance == 0)
        return {false, 0, 0};
    const float toEdge = 1 - distance / lens.radius;
    if (toEdge == 0)
        return {true, 0, 0};
    const float newDistance = (1 / toEdge - 1) * (lens.radius / 2);
    return {false, dx * newDistance / distance, dy * newDistance / distance};
}

// The pictures and the lens. Only the upper left quarter is worked out, each pixel drawn
// together with its mirror pixels: the lens is exactly symmetric about its centre. x - centreX is
// exact (whole and half numbers far below 2^23), so column width - x has the negated dx, and the
// square, the root and the divisions give the same distance for both and the negated offset (IEEE
// rounding is symmetric in sign). So one offset serves the four mirror pixels (x, y), (width - x,
// y), (x, height - y), (width - x, height - y) that lie in the picture. centreX - offset is the
// same float as centreX + (-offset).
struct Quarter
{
    RowView from;
    RowView to;
    Lens lens;
};

Lens lensFor(const RowView &source, const RowView &working, float factor)
{
    return {static_cast<float>(source.width) / 2, static_cast<float>(source.height) / 2,
            static_cast<float>(working.width) * factor};
}

// Every pixel depends on the source alone, so the order is free: bands of the rows
// 0 .. height / 2, each drawn with its mirror row.
void forEachQuarterBand(const RowView &working, const std::function<void(int, int)> &body)
{
    forEachRowBand(working.width, working.height / 2 + 1, body);
}

// Small blocks keep the source rows that neighbouring pixels sample in the cache.
constexpr int kBlockRows = 16;
constexpr int kBlockColumns = 64;

// Columns firstColumn .. endColumn - 1 of rows firstRow .. endRow - 1, one pixel at a time.
void quarterPixels(const Quarter &quarter, int firstRow, int endRow, int firstColumn, int endColumn)
{
    // Byte stores may alias anything: the loop reads only locals.
    const RowView from = quarter.from;
    const RowView to = quarter.to;
    const Lens lens = quarter.lens;
    const int width = to.width;
    const int height = to.height;
    std::array<Blend, 4 * kBlockColumns> blends;
    int count = 0;
    const auto gather = [&](int x, int y, float sampleX, float sampleY, bool onRim) {
        uint8_t *out = to.pixel(x, y);
        blends[count++] = onRim ? ownPixel(from, x, y, out)
                                : fourNeighbours(from, sampleAxis(sampleX, from.width),
                                                 sampleAxis(sampleY, from.height), out);
    };
    for (int blockTop = firstRow; blockTop < endRow; blockTop += kBlockRows) {
        const int blockBottom = std::min(blockTop + kBlockRows, endRow);
        for (int blockLeft = firstColumn; blockLeft < endColumn; blockLeft += kBlockColumns) {
            const int blockRight = std::min(blockLeft + kBlockColumns, endColumn);
            for (int y = blockTop; y < blockBottom; ++y) {
                const int mirrorY = height - y;
                const bool hasMirrorRow = mirrorY != y && mirrorY < height;
                const float dy = static_cast<float>(y) - lens.centreY;
                count = 0;
                for (int x = blockLeft; x < blockRight; ++x) {
                    const int mirrorX = width - x;
                    const bool hasMirrorColumn = mirrorX != x && mirrorX < width;
                    const LensSample sample
                        = throughLens(lens, static_cast<float>(x) - lens.centreX, dy);
                    const float left = lens.centreX + sample.offsetX;
                    const float right = lens.centreX - sample.offsetX;
                    const float top = lens.centreY + sample.offsetY;
                    const float bottom = lens.centreY - sample.offsetY;
                    gather(x, y, left, top, sample.onRim);
                    if (hasMirrorColumn)
                        gather(mirrorX, y, right, top, sample.onRim);
                    if (hasMirrorRow) {
                        gather(x, mirrorY, left, bottom, sample.onRim);
                        if (hasMirrorColumn)
                            gather(mirrorX, mirrorY, right, bottom, sample.onRim);
                    }
                }
                for (int i = 0; i < count; ++i)
                    blendFourNeighbours(blends[i]);
            }
        }
    }
}

FX_AVX512_BEGIN
// The same false alarm as FX_AVX512_BEGIN silences, here reported as certain.
#pragma GCC diagnostic ignored "-Wuninitialized"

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

// The whole parts wrapped into the picture as sampleAxis wraps them.
FX_AVX512_VBMI __m512i wrappedLanes(__m512 position, __m512i wholes, int size)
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
    if (!far)
        return wrapped;
    alignas(64) float positions[16];
    alignas(64) int first[16];
    _mm512_store_ps(positions, position);
    _mm512_store_si512(first, wrapped);
    for (int i = 0; i < 16; ++i)
        if (far >> i & 1)
            first[i] = sampleAxis(positions[i], size).first;
    return _mm512_load_si512(first);
}

FX_AVX512_VBMI AxisLanes sampleAxisLanes(__m512 position, int size)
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

using ByteIndices = std::array<uint8_t, 64>;

// Byte `offset` of each of the 16 quadwords in two registers, into the low byte of 16 dwords.
constexpr ByteIndices pairByte(int offset)
{
    ByteIndices indices {};
    for (int lane = 0; lane < 16; ++lane)
        indices[4 * lane] = static_cast<uint8_t>(8 * lane + offset);
    return indices;
}

constexpr std::array<ByteIndices, 6> kPairBytes {pairByte(0), pairByte(1), pairByte(2),
                                                 pairByte(3), pairByte(4), pairByte(5)};
constexpr __mmask64 kDwordLowBytes = 0x1111111111111111;

// The low bytes of the 16 blue dwords, then of the 16 green ones.
constexpr ByteIndices kBlueThenGreen = [] {
    ByteIndices indices {};
    for (int lane = 0; lane < 16; ++lane) {
        indices[lane] = static_cast<uint8_t>(4 * lane);
        indices[16 + lane] = static_cast<uint8_t>(64 + 4 * lane);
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
        indices[3 * pixel] = static_cast<uint8_t>(lane);
        indices[3 * pixel + 1] = static_cast<uint8_t>(16 + lane);
        indices[3 * pixel + 2] = static_cast<uint8_t>(64 + 4 * lane);
    }
    return indices;
}

constexpr ByteIndices kLeftToRight = interleaved(false);
constexpr ByteIndices kRightToLeft = interleaved(true);

FX_AVX512_VBMI inline __m512i loadIndices(const ByteIndices &indices)
{
    return _mm512_loadu_si512(indices.data());
}

// Byte `indices` of two registers of neighbour pairs, as 16 floats.
FX_AVX512_VBMI inline __m512 channelValues(__m512i low, __m512i indices, __m512i high)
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
FX_AVX512_VBMI inline __m512i pairsAt(const uint8_t *bits, const int *at)
{
    return _mm512_set_epi64(pairAt(bits, at[7]), pairAt(bits, at[6]), pairAt(bits, at[5]),
                            pairAt(bits, at[4]), pairAt(bits, at[3]), pairAt(bits, at[2]),
                            pairAt(bits, at[1]), pairAt(bits, at[0]));
}

// Blends 16 pixels from their four neighbours each and stores the bytes that storeMask picks.
FX_AVX512_VBMI void blendLanes(const RowView &from, const AxisLanes &across, const AxisLanes &down,
                               uint8_t *out, __mmask64 storeMask, const ByteIndices &order)
{
    // A neighbour pair is read as one quadword; in the last two columns that would run past
    // the row, so those rare lanes read from the start of the picture and are mended below.
    // Offsets fit 32 bits (see fisheyeAvx512).
    const __mmask16 atEnd
        = _mm512_cmpgt_epi32_mask(across.first, _mm512_set1_epi32(from.width - 3));
    const __m512i stride = _mm512_set1_epi32(static_cast<int>(from.stride));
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
    __m512i topLow = pairsAt(from.bits, at);
    __m512i topHigh = pairsAt(from.bits, at + 8);
    __m512i bottomLow = pairsAt(from.bits, at + 16);
    __m512i bottomHigh = pairsAt(from.bits, at + 24);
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
                pairs[i] = neighbourPair(from.row(top[i]), first[i], second[i]);
                pairs[16 + i] = neighbourPair(from.row(bottom[i]), first[i], second[i]);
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
FX_AVX512_VBMI void quarterLanes(const Quarter &quarter, int y, int x, int lanes)
{
    const RowView &from = quarter.from;
    const RowView &to = quarter.to;
    const Lens &lens = quarter.lens;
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

    const AxisLanes left = sampleAxisLanes(_mm512_add_ps(centreX, offsetX), from.width);
    const AxisLanes right = sampleAxisLanes(_mm512_sub_ps(centreX, offsetX), from.width);
    const AxisLanes top = sampleAxisLanes(_mm512_add_ps(centreY, offsetY), from.height);

    // The mirror columns run from width - x down to width - x - 15.
    const __mmask64 all = (__mmask64 {1} << 48) - 1;
    const __mmask64 leftMask = (__mmask64 {1} << 3 * lanes) - 1;
    const __mmask64 rightMask = all & ~((__mmask64 {1} << 3 * (16 - lanes)) - 1);
    const int rightColumn = to.width - x - 15;
    blendLanes(from, left, top, to.pixel(x, y), leftMask, kLeftToRight);
    blendLanes(from, right, top, to.pixel(rightColumn, y), rightMask, kRightToLeft);
    const int mirrorY = to.height - y;
    if (mirrorY != y && mirrorY < to.height) {
        const AxisLanes bottom = sampleAxisLanes(_mm512_sub_ps(centreY, offsetY), from.height);
        blendLanes(from, left, bottom, to.pixel(x, mirrorY), leftMask, kLeftToRight);
        blendLanes(from, right, bottom, to.pixel(rightColumn, mirrorY), rightMask, kRightToLeft);
    }
}

FX_AVX512_END

// Columns 1 .. (width - 1) / 2 have a mirror column of their own and go 16 at a time; from
// this width on the mirror lanes of the last 16 stay within their row, and a neighbour pair
// read from the start of the picture stays within it.
constexpr int kLeastLanesWidth = 32;

} // namespace

namespace detail {

void fisheyePlain(const RowView &source, const RowView &working, float factor)
{
    const Quarter quarter {source, working, lensFor(source, working, factor)};
    forEachQuarterBand(working, [&](int firstRow, int endRow) {
        quarterPixels(quarter, firstRow, endRow, 0, working.width / 2 + 1);
    });
}

void fisheyeAvx512(const RowView &source, const RowView &working, float factor)
{
    const Quarter quarter {source, working, lensFor(source, working, factor)};
    const int width = working.width;
    // Byte offsets into the source are worked out in 32 bits.
    if (width < kLeastLanesWidth || source.stride * source.height > INT32_MAX) {
        fisheyePlain(source, working, factor);
        return;
    }
    const int lastLaneColumn = (width - 1) / 2;
    forEachQuarterBand(working, [&](int firstRow, int endRow) {
        const Quarter local = quarter;
        for (int blockTop = firstRow; blockTop < endRow; blockTop += kBlockRows) {
            const int blockBottom = std::min(blockTop + kBlockRows, endRow);
            // Column 0 has no mirror column, and nor has the middle one of an even width.
            quarterPixels(local, blockTop, blockBottom, 0, 1);
            if (width % 2 == 0)
                quarterPixels(local, blockTop, blockBottom, width / 2, width / 2 + 1);
            for (int blockLeft = 1; blockLeft <= lastLaneColumn; blockLeft += kBlockColumns) {
                const int blockRight = std::min(blockLeft + kBlockColumns, lastLaneColumn + 1);
                for (int y = blockTop; y < blockBottom; ++y)
                    for (int x = blockLeft; x < blockRight; x += 16)
                        quarterLanes(local, y, x, std::min(16, blockRight - x));
            }
        }
    });
}

} // namespace detail

void fisheye(const RowView &source, const RowView &working, float factor)
{
    if (hasAvx512Vbmi())
        detail::fisheyeAvx512(source, working, factor);
    else
        detail::fisheyePlain(source, working, factor);
}

} // namespace fx
