#include "fx/effects/column_kernels.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace fx {

namespace {

// One strip of up to 16 columns: each lane's drop, and its offset from the pixel it writes
// to the pixel it reads.
struct Strip
{
    __m512i drop;
    __m512i offsets;
    __mmask16 lanes;
    __mmask64 bytes; // the strip's bytes in a row
};

// Dword i of the gathered pixels holds pixel i in its low three bytes.
inline __m512i packPixels(__m512i dwords)
{
    const __m512i pack = _mm512_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62, 61, 60,
                                         58, 57, 56, 54, 53, 52, 50, 49, 48, 46, 45, 44, 42, 41, 40,
                                         38, 37, 36, 34, 33, 32, 30, 29, 28, 26, 25, 24, 22, 21, 20,
                                         18, 17, 16, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
    return _mm512_permutexvar_epi8(pack, dwords);
}

inline void dropLanes(const Strip &strip, __mmask16 lanes, __mmask64 bytes, std::uint8_t *out)
{
    const __m512i pixels
        = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, strip.offsets, out, 1);
    _mm512_mask_storeu_epi8(out, bytes, packPixels(pixels));
}

// Row y of a strip where only some lanes have their source among the moving rows.
inline void dropSomeLanes(const Strip &strip, int firstSource, int lastSource, int y,
                          std::uint8_t *out)
{
    const __m512i source = _mm512_sub_epi32(_mm512_set1_epi32(y), strip.drop);
    const __mmask16 moving = _mm512_mask_cmpge_epi32_mask(
        _mm512_mask_cmple_epi32_mask(strip.lanes, source, _mm512_set1_epi32(lastSource)), source,
        _mm512_set1_epi32(firstSource));
    const __mmask64 movingBytes
        = strip.bytes & _mm512_movepi8_mask(packPixels(_mm512_maskz_set1_epi32(moving, -1)));
    dropLanes(strip, moving, movingBytes, out);
}

// Strips of 16 columns, each from its bottom row up. A row of a strip is one gather of 16
// dwords along the drops (each lane's pixel and the byte after it), packed to 48 bytes and
// stored whole: the stores go down the strip a row at a time, and the rows a strip reads
// stay in the cache while it is walked. Every lane reads a row at or above the one it
// writes, so each row is read before anything lands on it. The byte after a pixel of row
// r <= lastSource < height - 1 lies at or before the start of row r + 1: never past the
// picture. (At a band's last column that byte may belong to the next band; it is read,
// never used.) The gather takes 32-bit offsets: other pictures take the plain kernel.
void dropColumnsAvx512Vbmi(std::uint8_t *bits, std::ptrdiff_t stride, int height, const int *drops,
                           int firstSource, int lastSource, int first, int end)
{
    if (lastSource >= height - 1 || stride <= 0 || height * stride > INT32_MAX) {
        dropColumnsPlain(bits, stride, height, drops, firstSource, lastSource, first, end);
        return;
    }
    const __m512i laneBytes
        = _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45);
    const __m512i strideLanes = _mm512_set1_epi32(static_cast<int>(stride));
    for (int x0 = first; x0 < end; x0 += 16) {
        const int lanes = end - x0 < 16 ? end - x0 : 16;
        Strip strip;
        strip.lanes = static_cast<__mmask16>((1u << lanes) - 1);
        strip.bytes = (std::uint64_t {1} << (3 * lanes)) - 1;
        strip.drop = _mm512_maskz_loadu_epi32(strip.lanes, drops + x0);
        strip.offsets = _mm512_sub_epi32(laneBytes, _mm512_mullo_epi32(strip.drop, strideLanes));
        const int minDrop = _mm512_mask_reduce_min_epi32(strip.lanes, strip.drop);
        const int maxDrop = _mm512_mask_reduce_max_epi32(strip.lanes, strip.drop);

        std::uint8_t *column = bits + 3 * x0;
        const int topRow = firstSource + minDrop;
        // Rows firstSource + maxDrop .. lastSource + minDrop take every lane's source.
        const int lastFull = lastSource + minDrop;
        int y = height - 1 < lastSource + maxDrop ? height - 1 : lastSource + maxDrop;
        for (; y > lastFull && y >= topRow; --y)
            dropSomeLanes(strip, firstSource, lastSource, y, column + y * stride);
        for (; y >= firstSource + maxDrop; --y)
            dropLanes(strip, strip.lanes, strip.bytes, column + y * stride);
        for (; y >= topRow; --y)
            dropSomeLanes(strip, firstSource, lastSource, y, column + y * stride);
    }
}

// 16 pixels per 48 bytes; a strip's partial tail is masked, so nothing beyond it is touched.
__mmask64 bytesOf(int pixels)
{
    return pixels >= 16 ? (1ull << 48) - 1 : (1ull << (3 * pixels)) - 1;
}

// The ring's rows start on a cache line; pixels is one of them.
void loadStripAvx512Vbmi(const std::uint8_t *from, int count, std::uint32_t *pixels)
{
    alignas(64) static constexpr std::uint8_t kSpread[64]
        = {0,  1,  2,  2,  3,  4,  5,  5,  6,  7,  8,  8,  9,  10, 11, 11, 12, 13, 14, 14, 15, 16,
           17, 17, 18, 19, 20, 20, 21, 22, 23, 23, 24, 25, 26, 26, 27, 28, 29, 29, 30, 31, 32, 32,
           33, 34, 35, 35, 36, 37, 38, 38, 39, 40, 41, 41, 42, 43, 44, 44, 45, 46, 47, 47};
    const __m512i spread = _mm512_load_si512(kSpread);
    // Plain loads while 64 bytes stay within the strip: byte-masked ones cost twice as much.
    int i = 0;
    for (; 3 * i + 64 <= 3 * count; i += 16)
        _mm512_storeu_si512(pixels + i,
                            _mm512_maskz_permutexvar_epi8(0x7777777777777777ull, spread,
                                                          _mm512_loadu_si512(from + 3 * i)));
    for (; i < count; i += 16)
        _mm512_mask_storeu_epi32(
            pixels + i, static_cast<__mmask16>(count - i >= 16 ? 0xffff : (1u << (count - i)) - 1),
            _mm512_maskz_permutexvar_epi8(
                0x7777777777777777ull, spread,
                _mm512_maskz_loadu_epi8(bytesOf(count - i), from + 3 * i)));
}

void storeStripAvx512Vbmi(const std::uint32_t *pixels, int count, std::uint8_t *to)
{
    alignas(64) static constexpr std::uint8_t kPack[64]
        = {0,  1,  2,  4,  5,  6,  8,  9,  10, 12, 13, 14, 16, 17, 18, 20,
           21, 22, 24, 25, 26, 28, 29, 30, 32, 33, 34, 36, 37, 38, 40, 41,
           42, 44, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57, 58, 60, 61, 62};
    const __m512i pack = _mm512_load_si512(kPack);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i bytes = _mm512_permutexvar_epi8(pack, _mm512_loadu_si512(pixels + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + 3 * i), _mm512_castsi512_si256(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 3 * i + 32),
                         _mm512_extracti32x4_epi32(bytes, 2));
    }
    if (i < count) {
        const auto lanes = static_cast<__mmask16>((1u << (count - i)) - 1);
        _mm512_mask_storeu_epi8(
            to + 3 * i, bytesOf(count - i),
            _mm512_permutexvar_epi8(pack, _mm512_maskz_loadu_epi32(lanes, pixels + i)));
    }
}

// The targets in vector form, then plain stores: the processor's scatter was slower.
void scatterStripAvx512Vbmi(std::uint32_t *ring, int slot, int ringRows, const int *back,
                            const std::uint32_t *pixels, int count)
{
    alignas(64) int targets[kScatterStripWidth];
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i wrap = _mm512_set1_epi32(ringRows * kScatterStripWidth);
    for (int i = 0; i < count; i += 16) {
        const auto inside
            = static_cast<__mmask16>(count - i >= 16 ? 0xffff : (1u << (count - i)) - 1);
        const __m512i target = _mm512_sub_epi32(
            _mm512_add_epi32(lanes, _mm512_set1_epi32(slot * kScatterStripWidth + i)),
            _mm512_mullo_epi32(_mm512_maskz_loadu_epi32(inside, back + i),
                               _mm512_set1_epi32(kScatterStripWidth)));
        const __mmask16 below = _mm512_cmplt_epi32_mask(target, _mm512_setzero_si512());
        _mm512_store_si512(targets + i, _mm512_mask_add_epi32(target, below, target, wrap));
    }
    int i = 0;
    for (; i + 16 <= count; i += 16) {
#pragma GCC unroll 16
        for (int k = 0; k < 16; ++k)
            ring[targets[i + k]] = pixels[i + k];
    }
    for (; i < count; ++i)
        ring[targets[i]] = pixels[i];
}

} // namespace

void initColumnKernelsAvx512Vbmi(ColumnKernels &kernels)
{
    kernels.dropColumns = dropColumnsAvx512Vbmi;
    kernels.loadStrip = loadStripAvx512Vbmi;
    kernels.storeStrip = storeStripAvx512Vbmi;
    kernels.scatterStrip = scatterStripAvx512Vbmi;
}

} // namespace fx
