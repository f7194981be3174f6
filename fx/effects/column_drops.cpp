#include "fx/effects/column_drops.h"

#include "fx/effects/cpu_features.h"
#include "imaging/whole_pixel.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace fx {

using imaging::RowView;
using std::uint8_t;

namespace detail {

void dropColumnsPlain(const RowView &working, const int *drops, int firstSource, int lastSource,
                      int first, int end)
{
    if (first >= end)
        return;
    // Rows from the bottom up: each row is read before anything lands on it. Byte stores may
    // alias anything, so the loops read the view from a local and each column's offset once.
    const RowView view = working;
    const auto [lowestDrop, highestDrop] = std::minmax_element(drops + first, drops + end);
    const int minDrop = *lowestDrop;
    const int maxDrop = *highestDrop;
    std::vector<std::ptrdiff_t> backOf(end - first);
    for (int x = first; x < end; ++x)
        backOf[x - first] = drops[x] * view.stride;
    const std::ptrdiff_t *back = backOf.data();
    const int columns = end - first;
    for (int y = view.height - 1; y >= firstSource + minDrop; --y) {
        uint8_t *out = view.pixel(first, y);
        if (y - maxDrop >= firstSource && y - minDrop <= lastSource) {
            for (int i = 0; i < columns; ++i, out += 3)
                imaging::copyWholePixel(out - back[i], out);
            continue;
        }
        const int *drop = drops + first;
        for (int i = 0; i < columns; ++i, out += 3) {
            const int row = y - drop[i];
            if (row >= firstSource && row <= lastSource)
                imaging::copyWholePixel(out - back[i], out);
        }
    }
}

FX_AVX512_BEGIN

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
FX_AVX512_VBMI inline __m512i packPixels(__m512i dwords)
{
    const __m512i pack = _mm512_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62, 61, 60,
                                         58, 57, 56, 54, 53, 52, 50, 49, 48, 46, 45, 44, 42, 41, 40,
                                         38, 37, 36, 34, 33, 32, 30, 29, 28, 26, 25, 24, 22, 21, 20,
                                         18, 17, 16, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
    return _mm512_permutexvar_epi8(pack, dwords);
}

FX_AVX512_VBMI inline void dropLanes(const Strip &strip, __mmask16 lanes, __mmask64 bytes,
                                     uint8_t *out)
{
    const __m512i pixels
        = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, strip.offsets, out, 1);
    _mm512_mask_storeu_epi8(out, bytes, packPixels(pixels));
}

// Row y of a strip where only some lanes have their source among the moving rows.
FX_AVX512_VBMI inline void dropSomeLanes(const Strip &strip, int firstSource, int lastSource, int y,
                                         uint8_t *out)
{
    const __m512i source = _mm512_sub_epi32(_mm512_set1_epi32(y), strip.drop);
    const __mmask16 moving = _mm512_mask_cmpge_epi32_mask(
        _mm512_mask_cmple_epi32_mask(strip.lanes, source, _mm512_set1_epi32(lastSource)), source,
        _mm512_set1_epi32(firstSource));
    const __mmask64 movingBytes
        = strip.bytes & _mm512_movepi8_mask(packPixels(_mm512_maskz_set1_epi32(moving, -1)));
    dropLanes(strip, moving, movingBytes, out);
}

} // namespace

// Strips of 16 columns, each from its bottom row up. A row of a strip is one gather of 16
// dwords along the drops (each lane's pixel and the byte after it), packed to 48 bytes and
// stored whole: the stores go down the strip a row at a time, and the rows a strip reads
// stay in the cache while it is walked. Every lane reads a row at or above the one it
// writes, so each row is read before anything lands on it. The byte after a pixel of row
// r <= lastSource < height - 1 lies at or before the start of row r + 1: never past the
// picture. (At a band's last column that byte may belong to the next band; it is read,
// never used.)
FX_AVX512_VBMI void dropColumnsAvx512(const RowView &working, const int *drops, int firstSource,
                                      int lastSource, int first, int end)
{
    const RowView view = working;
    const __m512i laneBytes
        = _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45);
    const __m512i stride = _mm512_set1_epi32(static_cast<int>(view.stride));
    for (int x0 = first; x0 < end; x0 += 16) {
        const int lanes = std::min(16, end - x0);
        Strip strip;
        strip.lanes = static_cast<__mmask16>((1u << lanes) - 1);
        strip.bytes = (std::uint64_t {1} << (3 * lanes)) - 1;
        strip.drop = _mm512_maskz_loadu_epi32(strip.lanes, drops + x0);
        strip.offsets = _mm512_sub_epi32(laneBytes, _mm512_mullo_epi32(strip.drop, stride));
        const int minDrop = _mm512_mask_reduce_min_epi32(strip.lanes, strip.drop);
        const int maxDrop = _mm512_mask_reduce_max_epi32(strip.lanes, strip.drop);

        uint8_t *column = view.pixel(x0, 0);
        const int topRow = firstSource + minDrop;
        // Rows firstSource + maxDrop .. lastSource + minDrop take every lane's source.
        const int lastFull = lastSource + minDrop;
        int y = std::min(view.height - 1, lastSource + maxDrop);
        for (; y > lastFull && y >= topRow; --y)
            dropSomeLanes(strip, firstSource, lastSource, y, column + y * view.stride);
        for (; y >= firstSource + maxDrop; --y)
            dropLanes(strip, strip.lanes, strip.bytes, column + y * view.stride);
        for (; y >= topRow; --y)
            dropSomeLanes(strip, firstSource, lastSource, y, column + y * view.stride);
    }
}

FX_AVX512_END

} // namespace detail

void dropColumns(const RowView &working, const int *drops, int firstSource, int lastSource,
                 int first, int end)
{
    // The gather takes 32-bit offsets and reads a byte past each pixel.
    if (hasAvx512Vbmi() && lastSource < working.height - 1 && working.stride > 0
        && static_cast<std::int64_t>(working.height) * working.stride
            <= std::numeric_limits<std::int32_t>::max())
        detail::dropColumnsAvx512(working, drops, firstSource, lastSource, first, end);
    else
        detail::dropColumnsPlain(working, drops, firstSource, lastSource, first, end);
}

} // namespace fx
