#include "fx/effects/column_scatter.h"

#include "fx/effects/cpu_features.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <immintrin.h>

namespace fx {

namespace {

constexpr int kStrip = kScatterStripWidth;

// Rows this far ahead are fetched while the current one moves, and the row written back this
// many visits ahead is fetched for writing: walking down a strip touches a new page on every
// row, where the processor's own prefetch stops.
constexpr int kReadAhead = 8;
constexpr int kFlushAhead = 4;

// The row of a strip as dwords, one pixel each, and back again. The plain forms read and write
// four bytes where the fourth still lies within the strip: its byte is the next pixel's, read
// again or written again right after.
struct PlainRows
{
    static void load(const std::uint8_t *from, int count, std::uint32_t *pixels)
    {
        for (int i = 0; i + 1 < count; ++i)
            std::memcpy(pixels + i, from + 3 * i, 4);
        pixels[count - 1] = 0;
        std::memcpy(pixels + count - 1, from + 3 * (count - 1), 3);
    }

    static void store(const std::uint32_t *pixels, int count, std::uint8_t *to)
    {
        for (int i = 0; i + 1 < count; ++i)
            std::memcpy(to + 3 * i, pixels + i, 4);
        std::memcpy(to + 3 * (count - 1), pixels + count - 1, 3);
    }

    // ring[slot of the row `back[i]` rows back][i] = pixels[i].
    static void scatter(std::uint32_t *ring, int slot, int ringRows, const int *back,
                        const std::uint32_t *pixels, int count)
    {
        for (int i = 0; i < count; ++i) {
            int target = slot - back[i];
            target += target < 0 ? ringRows : 0;
            ring[target * kStrip + i] = pixels[i];
        }
    }
};

FX_AVX512_BEGIN

// 16 pixels per 48 bytes; a strip's partial tail is masked, so nothing beyond it is touched.
struct Avx512Rows
{
    FX_AVX512_VBMI static __mmask64 bytesOf(int pixels)
    {
        return pixels >= 16 ? (1ull << 48) - 1 : (1ull << (3 * pixels)) - 1;
    }

    FX_AVX512_VBMI static void load(const std::uint8_t *from, int count, std::uint32_t *pixels)
    {
        alignas(64) static constexpr std::uint8_t kSpread[64] = {
            0,  1,  2,  2,  3,  4,  5,  5,  6,  7,  8,  8,  9,  10, 11, 11, 12, 13, 14, 14, 15, 16,
            17, 17, 18, 19, 20, 20, 21, 22, 23, 23, 24, 25, 26, 26, 27, 28, 29, 29, 30, 31, 32, 32,
            33, 34, 35, 35, 36, 37, 38, 38, 39, 40, 41, 41, 42, 43, 44, 44, 45, 46, 47, 47};
        const __m512i spread = _mm512_load_si512(kSpread);
        // Plain loads while 64 bytes stay within the strip: byte-masked ones cost twice as much.
        int i = 0;
        for (; 3 * i + 64 <= 3 * count; i += 16)
            _mm512_store_si512(pixels + i,
                               _mm512_maskz_permutexvar_epi8(0x7777777777777777ull, spread,
                                                             _mm512_loadu_si512(from + 3 * i)));
        for (; i < count; i += 16)
            _mm512_store_si512(pixels + i,
                               _mm512_maskz_permutexvar_epi8(
                                   0x7777777777777777ull, spread,
                                   _mm512_maskz_loadu_epi8(bytesOf(count - i), from + 3 * i)));
    }

    FX_AVX512_VBMI static void store(const std::uint32_t *pixels, int count, std::uint8_t *to)
    {
        alignas(64) static constexpr std::uint8_t kPack[64]
            = {0,  1,  2,  4,  5,  6,  8,  9,  10, 12, 13, 14, 16, 17, 18, 20,
               21, 22, 24, 25, 26, 28, 29, 30, 32, 33, 34, 36, 37, 38, 40, 41,
               42, 44, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57, 58, 60, 61, 62};
        const __m512i pack = _mm512_load_si512(kPack);
        int i = 0;
        for (; i + 16 <= count; i += 16) {
            const __m512i bytes = _mm512_permutexvar_epi8(pack, _mm512_load_si512(pixels + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + 3 * i),
                                _mm512_castsi512_si256(bytes));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 3 * i + 32),
                             _mm512_extracti32x4_epi32(bytes, 2));
        }
        if (i < count)
            _mm512_mask_storeu_epi8(to + 3 * i, bytesOf(count - i),
                                    _mm512_permutexvar_epi8(pack, _mm512_load_si512(pixels + i)));
    }

    // The targets in vector form, then plain stores: the processor's scatter was slower.
    FX_AVX512_VBMI static void scatter(std::uint32_t *ring, int slot, int ringRows, const int *back,
                                       const std::uint32_t *pixels, int count)
    {
        alignas(64) int targets[kStrip];
        const __m512i lanes
            = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m512i wrap = _mm512_set1_epi32(ringRows * kStrip);
        for (int i = 0; i < count; i += 16) {
            const __m512i target = _mm512_sub_epi32(
                _mm512_add_epi32(lanes, _mm512_set1_epi32(slot * kStrip + i)),
                _mm512_mullo_epi32(_mm512_loadu_si512(back + i), _mm512_set1_epi32(kStrip)));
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
};

FX_AVX512_END

// Every cache line of bytes .. bytes + count - 1, for reading or for writing.
inline void fetchLines(const std::uint8_t *bytes, int count, bool forWriting)
{
    const auto first = reinterpret_cast<std::uintptr_t>(bytes) / 64 * 64;
    for (auto line = first; line < reinterpret_cast<std::uintptr_t>(bytes) + count; line += 64)
        if (forWriting)
            __builtin_prefetch(reinterpret_cast<const void *>(line), 1);
        else
            __builtin_prefetch(reinterpret_cast<const void *>(line), 0);
}

template <typename Rows>
void scatterWith(const imaging::RowView &view, int first, int end, const ColumnScatter &plan,
                 RowMoves moves, void *context)
{
    if (plan.rows <= 0 || first >= end)
        return;
    const int ringRows = std::min(plan.reach, plan.rows - 1) + 1;
    // Rows start on a cache line, for the vector loads and stores.
    const std::size_t ringBytes
        = static_cast<std::size_t>(ringRows) * kStrip * sizeof(std::uint32_t);
    std::vector<std::uint32_t> ringStorage((ringBytes + 64) / sizeof(std::uint32_t));
    void *ringStart = ringStorage.data();
    std::size_t room = ringStorage.size() * sizeof(std::uint32_t);
    auto *const ring = static_cast<std::uint32_t *>(std::align(64, ringBytes, ringStart, room));
    alignas(64) int back[kStrip] = {};
    const std::ptrdiff_t step = plan.direction * view.stride;
    const auto rowAt
        = [&](int visit, int x) { return view.pixel(x, plan.firstRow) + visit * step; };
    const auto slotRow = [&](int visit) { return ring + visit % ringRows * kStrip; };

    for (int x = first; x < end; x += kStrip) {
        const int count = std::min(kStrip, end - x);
        const int stripBytes = 3 * count;
        // The ring row of this visit, and of the visit ringRows - 1 back, done after it.
        int slot = 0;
        for (int visit = 0; visit < plan.rows; ++visit) {
            const std::uint8_t *from = rowAt(visit, x);
            if (visit + kReadAhead < plan.rows)
                fetchLines(from + kReadAhead * step, stripBytes, false);
            const int flushing = visit + kFlushAhead - ringRows + 1;
            if (flushing >= 0 && visit + kFlushAhead < plan.rows)
                fetchLines(rowAt(flushing, x), stripBytes, true);

            // The row's own pixels first: what nothing lands on keeps its colour.
            std::uint32_t *const own = ring + slot * kStrip;
            Rows::load(from, count, own);
            // A pixel lands on its own row only in its own column: the row stays readable.
            if (moves(context, plan.firstRow + visit * plan.direction, x, own, count, back))
                Rows::scatter(ring, slot, ringRows, back, own, count);
            slot = slot + 1 == ringRows ? 0 : slot + 1;
            // No row visited later reaches this far back.
            if (visit + 1 >= ringRows)
                Rows::store(ring + slot * kStrip, count, rowAt(visit + 1 - ringRows, x));
        }
        for (int visit = std::max(0, plan.rows - ringRows + 1); visit < plan.rows; ++visit)
            Rows::store(slotRow(visit), count, rowAt(visit, x));
    }
}

} // namespace

namespace detail {

void scatterAlongColumnsPlain(const imaging::RowView &view, int first, int end,
                              const ColumnScatter &plan, RowMoves moves, void *context)
{
    scatterWith<PlainRows>(view, first, end, plan, moves, context);
}

void scatterAlongColumnsAvx512(const imaging::RowView &view, int first, int end,
                               const ColumnScatter &plan, RowMoves moves, void *context)
{
    scatterWith<Avx512Rows>(view, first, end, plan, moves, context);
}

} // namespace detail

void scatterAlongColumns(const imaging::RowView &view, int first, int end,
                         const ColumnScatter &plan, RowMoves moves, void *context)
{
    if (hasAvx512Vbmi())
        detail::scatterAlongColumnsAvx512(view, first, end, plan, moves, context);
    else
        detail::scatterAlongColumnsPlain(view, first, end, plan, moves, context);
}

} // namespace fx
