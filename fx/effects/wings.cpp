#include "fx/effects/wings.h"

#include "fx/effects/cpu_features.h"
#include "fx/effects/picture_buffer.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace fx {

using imaging::RowView;
using std::uint8_t;

namespace {

// Displacements are worked out in double precision.
using Term = double (*)(double phase, double q);

// How one member moves pixel (x, y): x' = |x + xS S + xT T|, y' = |y + yT T + yS S|, with
// T the row term of the row's phase u and S the column term of the column's phase v.
struct Member
{
    Term rowTerm;
    Term columnTerm;
    int xS, xT;
    int yT, yS;
    bool bottomRightFirst;
};

double qCos(double u, double q)
{
    return q * std::cos(u);
}

double qSin(double u, double q)
{
    return q * std::sin(u);
}

double minusQSin(double v, double q)
{
    return -q * std::sin(v);
}

double minusQCos(double v, double q)
{
    return -q * std::cos(v);
}

double minusTanOverQ(double v, double q)
{
    return -std::tan(v) / q;
}

double minusTanOverQSquared(double v, double q)
{
    return -std::tan(v) / (q * q);
}

double wavyRow(double u, double q)
{
    return q * std::sin(u) * std::cos(1.5 * u);
}

double wavyColumn(double v, double q)
{
    return -q * std::sin(2 * v) * std::cos(v);
}

// In the order of WingsMember.
constexpr Member kMembers[] = {
    {qCos, minusQSin, +1, +1, +1, +1, false}, // wings
    {qCos, minusQSin, +1, -1, +1, -1, false}, // wings down
    {qCos, minusQSin, -1, +1, -1, +1, false}, // wings up
    {qSin, minusQCos, +1, +1, +1, +1, false}, // wings fold
    {qCos, minusQSin, +1, +1, +1, +1, true}, // wings touche
    {qCos, minusTanOverQ, +1, +1, +1, +1, false}, // wings flyer
    {qSin, minusTanOverQSquared, +1, +1, +1, +1, false}, // wings flipover
    {wavyRow, wavyColumn, +1, +1, +1, +1, false}, // wings wavy
};

// Round(value) for a value already known to be at least 0, or -1 when it lands at limit or
// beyond (the tangent terms can send it far past any picture).
inline long landing(double value, int limit)
{
    if (!(value < limit))
        return -1;
    const long whole = imaging::roundHalfEven(value);
    return whole < limit ? whole : -1;
}

// x + xS S and yS S of every column, x + xS S + xT T and y + yT T of one row.
struct Shifts
{
    const double *columnX;
    const double *columnY;
    double rowX;
    double rowY;
    int width;
    int height;
    std::ptrdiff_t stride;
};

// Where the pixels of one source row land: byte offsets into the target, kNowhere for those
// that fall off, and the least and greatest offset landed on.
template <typename Offset> struct RowLandings
{
    static constexpr Offset kNowhere = std::numeric_limits<Offset>::max();

    Offset *offsets;
    Offset first = kNowhere;
    Offset last = 0;
};

template <typename Offset>
void landColumnsPlain(const Shifts &shifts, int from, int to, RowLandings<Offset> &row)
{
    for (int x = from; x < to; ++x) {
        const long newX = landing(std::fabs(shifts.columnX[x] + shifts.rowX), shifts.width);
        const long newY = landing(std::fabs(shifts.rowY + shifts.columnY[x]), shifts.height);
        Offset offset = RowLandings<Offset>::kNowhere;
        if (newX >= 0 && newY >= 0) {
            offset = static_cast<Offset>(newY * shifts.stride + 3 * newX);
            row.first = std::min(row.first, offset);
            row.last = std::max(row.last, offset);
        }
        row.offsets[x] = offset;
    }
}

#if defined(__x86_64__)
FX_AVX512_BEGIN

// The plain loop eight columns at a time: the same sums, absolute values and comparisons. The
// conversion rounds half to even under the default MXCSR, as lrint does; lanes at or past
// the limit are dropped before their converted value counts.
FX_AVX512 void landColumnsAvx512(const Shifts &shifts, RowLandings<std::uint32_t> &row)
{
    const __m512d rowX = _mm512_set1_pd(shifts.rowX);
    const __m512d rowY = _mm512_set1_pd(shifts.rowY);
    const __m512d widthLimit = _mm512_set1_pd(shifts.width);
    const __m512d heightLimit = _mm512_set1_pd(shifts.height);
    const __m256i widthWhole = _mm256_set1_epi32(shifts.width);
    const __m256i heightWhole = _mm256_set1_epi32(shifts.height);
    const __m256i stride = _mm256_set1_epi32(static_cast<int>(shifts.stride));
    const __m256i nowhere = _mm256_set1_epi32(-1);
    __m256i first = nowhere;
    __m256i last = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= shifts.width; x += 8) {
        const __m512d valueX
            = _mm512_abs_pd(_mm512_add_pd(_mm512_loadu_pd(shifts.columnX + x), rowX));
        const __m512d valueY
            = _mm512_abs_pd(_mm512_add_pd(rowY, _mm512_loadu_pd(shifts.columnY + x)));
        const __m256i newX = _mm512_cvtpd_epi32(valueX);
        const __m256i newY = _mm512_cvtpd_epi32(valueY);
        const __mmask8 inside = _mm512_cmp_pd_mask(valueX, widthLimit, _CMP_LT_OQ)
            & _mm512_cmp_pd_mask(valueY, heightLimit, _CMP_LT_OQ)
            & _mm256_cmplt_epi32_mask(newX, widthWhole)
            & _mm256_cmplt_epi32_mask(newY, heightWhole);
        const __m256i offset = _mm256_add_epi32(
            _mm256_mullo_epi32(newY, stride), _mm256_add_epi32(newX, _mm256_add_epi32(newX, newX)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(row.offsets + x),
                            _mm256_mask_blend_epi32(inside, nowhere, offset));
        first = _mm256_mask_min_epu32(first, inside, first, offset);
        last = _mm256_mask_max_epu32(last, inside, last, offset);
    }
    alignas(32) std::uint32_t firsts[8];
    alignas(32) std::uint32_t lasts[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(firsts), first);
    _mm256_store_si256(reinterpret_cast<__m256i *>(lasts), last);
    for (int lane = 0; lane < 8; ++lane) {
        row.first = std::min(row.first, firsts[lane]);
        row.last = std::max(row.last, lasts[lane]);
    }
    landColumnsPlain(shifts, x, shifts.width, row);
}

FX_AVX512_END
#endif

// The pixels of one source row that land in this band, in visiting order. Offsets below low
// wrap past span, as does kNowhere. Where the next pixel lands right beside, one 4-byte store
// carries the pixel and a byte that the next pixel writes straight after: a third of the
// stores, and never a byte of another band.
template <typename Offset>
void moveRowForward(const std::uint8_t *from, const Offset *landed, int width, Offset low,
                    Offset span, std::uint8_t *base)
{
    for (int x = 0; x < width; ++x) {
        const Offset at = landed[x] - low;
        if (at >= span)
            continue;
        const Offset next = x + 1 < width ? landed[x + 1] - low : span;
        if (next < span && next - at == 3)
            std::memcpy(base + at, from + 3 * x, 4);
        else
            copyPixel(from + 3 * x, base + at);
    }
}

template <typename Offset>
void moveRowBackward(const std::uint8_t *from, const Offset *landed, int width, Offset low,
                     Offset span, std::uint8_t *base)
{
    for (int x = width - 1; x >= 0; --x) {
        const Offset at = landed[x] - low;
        if (at >= span)
            continue;
        const Offset next = x > 0 ? landed[x - 1] - low : span;
        if (next < span && at - next == 3)
            std::memcpy(base + at - 1, from + 3 * x - 1, 4);
        else
            copyPixel(from + 3 * x, base + at);
    }
}

// Works out every landing first, on every core, then moves the pixels. The moves keep "last
// in visiting order wins" on every core too: each band of target rows walks the whole
// visiting order and writes only its own rows, so every target pixel is written by one
// thread, in the serial order.
template <typename Offset>
void wingsThroughLandings(const RowView &source, const RowView &target, const Member &member,
                          int period, double scale, [[maybe_unused]] bool vector)
{
    const int width = source.width;
    const int height = source.height;

    // S depends only on the column: keep x + xS S and yS S per column.
    std::vector<double> columnShiftX(width);
    std::vector<double> columnShiftY(width);
    for (int x = 0; x < width; ++x) {
        const double columnTerm = member.columnTerm((x % period) / scale, scale);
        columnShiftX[x] = x + member.xS * columnTerm;
        columnShiftY[x] = member.yS * columnTerm;
    }

    // Left unfilled: every slot is written before it is read.
    const auto offsets
        = std::make_unique_for_overwrite<Offset[]>(static_cast<std::size_t>(width) * height);
    std::vector<Offset> rowFirst(height);
    std::vector<Offset> rowLast(height);
    forEachRowBand(width, height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            std::memcpy(target.row(y), source.row(y), static_cast<std::size_t>(width) * 3);
            const double rowTerm = member.rowTerm((y % period) / scale, scale);
            const Shifts shifts {columnShiftX.data(),
                                 columnShiftY.data(),
                                 member.xT * rowTerm,
                                 y + member.yT * rowTerm,
                                 width,
                                 height,
                                 target.stride};
            RowLandings<Offset> row {offsets.get() + static_cast<std::size_t>(width) * y};
#if defined(__x86_64__)
            if constexpr (std::is_same_v<Offset, std::uint32_t>)
                if (vector) {
                    landColumnsAvx512(shifts, row);
                    rowFirst[y] = row.first;
                    rowLast[y] = row.last;
                    continue;
                }
#endif
            landColumnsPlain(shifts, 0, width, row);
            rowFirst[y] = row.first;
            rowLast[y] = row.last;
        }
    });

    const int bands = std::min(rowThreads(), height);
    const auto bandPixels = static_cast<int>(std::min<std::int64_t>(
        std::numeric_limits<int>::max(), static_cast<std::int64_t>(width) * height / bands));
    forEachRowBand(bandPixels, bands, [&](int firstBand, int endBand) {
        // Byte stores may alias anything, so the loop reads only locals.
        const int columns = width;
        const int rows = height;
        const bool backward = member.bottomRightFirst;
        const Offset *const allLandings = offsets.get();
        // This thread's target rows as a range of byte offsets.
        const auto rowOffset = [&](int band) {
            return static_cast<Offset>(static_cast<std::int64_t>(rows) * band / bands
                                       * target.stride);
        };
        const Offset low = rowOffset(firstBand);
        const Offset high = rowOffset(endBand);
        const Offset span = high - low;
        std::uint8_t *const base = target.row(0) + low;
        // Rows from the top, or from the bottom for the member that goes bottom-right first.
        for (int i = 0; i < rows; ++i) {
            const int y = backward ? rows - 1 - i : i;
            if (rowLast[y] < low || rowFirst[y] >= high)
                continue;
            const Offset *landed = allLandings + static_cast<std::size_t>(columns) * y;
            const std::uint8_t *from = source.row(y);
            if (backward)
                moveRowBackward(from, landed, columns, low, span, base);
            else
                moveRowForward(from, landed, columns, low, span, base);
        }
    });
}

} // namespace

namespace detail {

void wingsWith(const RowView &source, const RowView &target, WingsMember which, int period,
               double scale, WingsLandingPath path)
{
    // At a scale of 0 every phase divides by zero; the picture stays as it is.
    if (scale == 0) {
        copyPicture(source, target);
        return;
    }
    const Member &member = kMembers[static_cast<int>(which)];
    // Byte offsets into the target fit 32 bits, with the top value kept for "nowhere", for
    // any picture under 4 GiB.
    const bool narrow = static_cast<std::uint64_t>(target.height) * target.stride
        < std::numeric_limits<std::uint32_t>::max();
    if (narrow && path != WingsLandingPath::PlainWide)
        wingsThroughLandings<std::uint32_t>(source, target, member, period, scale,
                                            path == WingsLandingPath::Vector);
    else
        wingsThroughLandings<std::uint64_t>(source, target, member, period, scale, false);
}

} // namespace detail

void wings(const RowView &source, const RowView &target, WingsMember which, int period,
           double scale)
{
    detail::wingsWith(source, target, which, period, scale,
                      hasAvx512Bw() ? detail::WingsLandingPath::Vector
                                    : detail::WingsLandingPath::Plain);
}

} // namespace fx
