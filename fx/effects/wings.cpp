#include "fx/effects/wings.h"

#include "fx/effects/cpu_features.h"
#include "fx/effects/picture_buffer.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"
#include "imaging/whole_pixel.h"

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

// The range of yS S over the columns.
struct ColumnSpan
{
    double lowest;
    double highest;
};

// The least and the greatest |rowY + s| for s in span. Rounded sums are monotonic, so every
// such value of the row lies between them; a NaN row or a span of NaNs only (lowest above
// highest) gives a range that reaches no row.
struct LandingRange
{
    double nearest;
    double farthest;

    LandingRange(double rowY, ColumnSpan span)
    {
        const double top = rowY + span.lowest;
        const double bottom = rowY + span.highest;
        nearest = top <= 0 && bottom >= 0 ? 0 : std::min(std::fabs(top), std::fabs(bottom));
        farthest = std::max(std::fabs(top), std::fabs(bottom));
    }

    // Whether a value in the range can round into the rows first .. end - 1.
    bool mayReach(int first, int end) const { return farthest >= first - 1 && nearest < end + 1; }
};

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

// Landings are byte offsets into the target; kNowhere marks a pixel that falls off the
// picture.
template <typename Offset> constexpr Offset kNowhere = std::numeric_limits<Offset>::max();

template <typename Offset> void landColumnsPlain(const Shifts &shifts, int from, Offset *landed)
{
    for (int x = from; x < shifts.width; ++x) {
        const long newX = landing(std::fabs(shifts.columnX[x] + shifts.rowX), shifts.width);
        const long newY = landing(std::fabs(shifts.rowY + shifts.columnY[x]), shifts.height);
        landed[x] = newX >= 0 && newY >= 0 ? static_cast<Offset>(newY * shifts.stride + 3 * newX)
                                           : kNowhere<Offset>;
    }
}

#if defined(__x86_64__)
FX_AVX512_BEGIN

// The plain loop eight columns at a time: the same sums and absolute values. The conversion
// rounds half to even under the default MXCSR, as lrint does, and gives 0x80000000 for a NaN
// or a value of 2^31 or more. Rounding is monotonic and keeps whole numbers, so a value below
// the limit rounds to at most the limit and a value at or past it to at least the limit: one
// unsigned comparison of the rounded value decides as the plain loop's two do.
FX_AVX512 void landColumnsAvx512(const Shifts &shifts, std::uint32_t *landed)
{
    // Locals, not the struct's fields: a store to landed could alias its ints, which the
    // loop would then load again after every store.
    const double *const columnX = shifts.columnX;
    const double *const columnY = shifts.columnY;
    const int width = shifts.width;
    const __m512d rowX = _mm512_set1_pd(shifts.rowX);
    const __m512d rowY = _mm512_set1_pd(shifts.rowY);
    const __m256i widthWhole = _mm256_set1_epi32(width);
    const __m256i heightWhole = _mm256_set1_epi32(shifts.height);
    const __m256i stride = _mm256_set1_epi32(static_cast<int>(shifts.stride));
    const __m256i nowhere = _mm256_set1_epi32(-1);
    int x = 0;
    // Two blocks an iteration measured 3-7% faster on the whole effect.
#pragma GCC unroll 2
    for (; x + 8 <= width; x += 8) {
        const __m512d valueX = _mm512_abs_pd(_mm512_add_pd(_mm512_loadu_pd(columnX + x), rowX));
        const __m512d valueY = _mm512_abs_pd(_mm512_add_pd(rowY, _mm512_loadu_pd(columnY + x)));
        const __m256i newX = _mm512_cvtpd_epi32(valueX);
        const __m256i newY = _mm512_cvtpd_epi32(valueY);
        const __mmask8 inside = _mm256_cmplt_epu32_mask(newX, widthWhole)
            & _mm256_cmplt_epu32_mask(newY, heightWhole);
        const __m256i offset = _mm256_add_epi32(
            _mm256_mullo_epi32(newY, stride), _mm256_add_epi32(newX, _mm256_add_epi32(newX, newX)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(landed + x),
                            _mm256_mask_blend_epi32(inside, nowhere, offset));
    }
    landColumnsPlain(shifts, x, landed);
}

// Sixteen pixels as a 32-byte and a 16-byte copy: plain loads and stores cost half what
// byte-masked ones do here.
FX_AVX512 inline void copyBlock(const std::uint8_t *from, std::uint8_t *to)
{
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), head);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 32), tail);
}

// moveRowForward and moveRowBackward sixteen pixels at a time. A block whose pixels all land
// here side by side, in visiting order, is one 48-byte copy; other blocks move pixel by pixel,
// skipping lanes outside the band, in visiting order, so the last write to a spot still wins.
template <bool Backward>
FX_AVX512 void moveRowAvx512(const std::uint8_t *from, const std::uint32_t *landed, int width,
                             std::uint32_t low, std::uint32_t span, std::uint8_t *base)
{
    const __m512i run
        = _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45);
    const __m512i lowest = _mm512_set1_epi32(static_cast<int>(low));
    const __m512i spanned = _mm512_set1_epi32(static_cast<int>(span));
    const int blocks = width / 16;
    for (int b = 0; b < blocks; ++b) {
        // Backward takes the blocks from the right and leaves the odd columns at the left for
        // last; forward leaves them at the right.
        const int x = Backward ? width - 16 * (b + 1) : 16 * b;
        const std::uint32_t *const at = landed + x;
        const std::uint8_t *const pixels = from + 3 * x;
        const __m512i offsets = _mm512_sub_epi32(_mm512_loadu_si512(at), lowest);
        const unsigned inside = _cvtmask16_u32(_mm512_cmplt_epu32_mask(offsets, spanned));
        if (inside == 0)
            continue;
        if (inside == 0xFFFF) {
            // Side by side, and all 48 bytes in the band: the lanes compare modulo 2^32, so
            // the room left is checked apart.
            const std::uint32_t first = at[0] - low;
            if (span - first >= 48
                && _mm512_cmpeq_epi32_mask(
                       offsets, _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(first)), run))
                    == 0xFFFF) {
                copyBlock(pixels, base + first);
                continue;
            }
            // The offsets come from landed, not from the vector: read back from a vector
            // store, each would wait for it.
            // Unrolled, the loop's own counting costs as much as the copies.
            if (Backward) {
#pragma GCC unroll 16
                for (int j = 15; j >= 0; --j)
                    std::memcpy(base + (at[j] - low), pixels + 3 * j, 3);
            } else {
#pragma GCC unroll 16
                for (int j = 0; j < 16; ++j)
                    std::memcpy(base + (at[j] - low), pixels + 3 * j, 3);
            }
            continue;
        }
        if (Backward)
            for (unsigned lanes = inside; lanes != 0;) {
                const int j = 31 - __builtin_clz(lanes);
                lanes &= ~(1u << j);
                std::memcpy(base + (at[j] - low), pixels + 3 * j, 3);
            }
        else
            for (unsigned lanes = inside; lanes != 0; lanes &= lanes - 1) {
                const int j = __builtin_ctz(lanes);
                std::memcpy(base + (at[j] - low), pixels + 3 * j, 3);
            }
    }
    const int rest = width - 16 * blocks;
    for (int i = 0; i < rest; ++i) {
        const int x = Backward ? rest - 1 - i : 16 * blocks + i;
        const std::uint32_t offset = landed[x] - low;
        if (offset < span)
            std::memcpy(base + offset, from + 3 * x, 3);
    }
}

FX_AVX512_END
#endif

void landRow(const Shifts &shifts, std::uint32_t *landed, [[maybe_unused]] bool vector)
{
#if defined(__x86_64__)
    if (vector)
        return landColumnsAvx512(shifts, landed);
#endif
    landColumnsPlain(shifts, 0, landed);
}

// 64-bit offsets, for pictures of 4 GiB and more, have no vector path.
void landRow(const Shifts &shifts, std::uint64_t *landed, bool)
{
    landColumnsPlain(shifts, 0, landed);
}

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
            imaging::copyWholePixel(from + 3 * x, base + at);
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
            imaging::copyWholePixel(from + 3 * x, base + at);
    }
}

// 64-bit offsets, for pictures of 4 GiB and more, have no vector path.
template <typename Offset>
void moveRow(const std::uint8_t *from, const Offset *landed, int width, Offset low, Offset span,
             std::uint8_t *base, bool backward, [[maybe_unused]] bool vector)
{
#if defined(__x86_64__)
    if constexpr (std::is_same_v<Offset, std::uint32_t>)
        if (vector)
            return backward ? moveRowAvx512<true>(from, landed, width, low, span, base)
                            : moveRowAvx512<false>(from, landed, width, low, span, base);
#endif
    if (backward)
        moveRowBackward(from, landed, width, low, span, base);
    else
        moveRowForward(from, landed, width, low, span, base);
}

// Splits the target rows into bands of about equal work, so that no core waits long for
// another: the pixels often crowd one end of the picture. A band's work is refilling its
// rows, working out the landings of each source row that may reach it and moving the pixels
// that land in it, as every 16th row and 32nd column see them. split() gives where each band
// starts, and the end of the last. It decides only who does what, never a pixel.
class BandBalance
{
public:
    BandBalance(const std::vector<double> &columnShiftX, const std::vector<double> &columnShiftY,
                ColumnSpan rowSpan, const std::vector<double> &rowShiftX,
                const std::vector<double> &rowShiftY)
        : width_(static_cast<int>(columnShiftX.size()))
        , height_(static_cast<int>(rowShiftY.size()))
        , moves_(height_ + 1)
        , endingBefore_(height_ + 2)
        , startingAfter_(height_ + 2)
    {
        constexpr int kRowStep = 16;
        constexpr int kColumnStep = 32;
        std::vector<double> landings(height_);
        for (int y = 0; y < height_; y += kRowStep)
            for (int x = 0; x < width_; x += kColumnStep)
                if (landing(std::fabs(columnShiftX[x] + rowShiftX[y]), width_) >= 0) {
                    const long newY = landing(std::fabs(rowShiftY[y] + columnShiftY[x]), height_);
                    if (newY >= 0)
                        landings[newY] += kRowStep * kColumnStep;
                }
        for (int y = 0; y < height_; ++y)
            moves_[y + 1] = moves_[y] + landings[y];

        // Row y reaches the band first .. end - 1 when first <= last(y) and end >= from(y),
        // as LandingRange::mayReach has it; count the rows by those two bounds.
        std::vector<int> lastCounts(height_ + 2);
        std::vector<int> fromCounts(height_ + 2);
        for (int y = 0; y < height_; ++y) {
            const LandingRange range(rowShiftY[y], rowSpan);
            if (!range.mayReach(0, height_))
                continue;
            ++rows_;
            // Both are at least 0 here, so the casts round down.
            ++lastCounts[static_cast<int>(std::min<double>(height_, range.farthest + 1))];
            ++fromCounts[static_cast<int>(range.nearest)];
        }
        for (int t = 1; t <= height_ + 1; ++t)
            endingBefore_[t] = endingBefore_[t - 1] + lastCounts[t - 1];
        for (int t = height_; t >= 0; --t)
            startingAfter_[t] = startingAfter_[t + 1] + fromCounts[t + 1];
    }

    std::vector<int> split(int bands) const
    {
        std::vector<int> starts(bands + 1, height_);
        starts[0] = 0;
        if (bands == 1)
            return starts;
        // The least bound on a band's work for which the bands, each as long as the bound
        // allows, cover every row.
        double least = 0;
        double most = work(0, height_);
        for (int step = 0; step < 12; ++step) {
            const double bound = (least + most) / 2;
            (fits(bound, bands, nullptr) ? most : least) = bound;
        }
        fits(most, bands, &starts);
        return starts;
    }

private:
    // Costs per pixel relative to refilling, as measured at 1920 x 1080: working out a
    // landing, moving.
    static constexpr double kRefill = 1;
    static constexpr double kLanding = 2;
    static constexpr double kMove = 12;

    double work(int first, int end) const
    {
        // Rows that land wholly above the band and rows that land wholly below it do not
        // reach it.
        const int reaching = rows_ - endingBefore_[first] - startingAfter_[end];
        return (kRefill * (end - first) + kLanding * reaching) * width_
            + kMove * (moves_[end] - moves_[first]);
    }

    bool fits(double bound, int bands, std::vector<int> *starts) const
    {
        int first = 0;
        for (int band = 0; band < bands && first < height_; ++band) {
            // The work grows with the band: the last end within the bound, at least one row.
            int end = first + 1;
            for (int beyond = height_ + 1; beyond - end > 1;) {
                const int middle = end + (beyond - end) / 2;
                (work(first, middle) <= bound ? end : beyond) = middle;
            }
            if (starts)
                (*starts)[band + 1] = end;
            first = end;
        }
        return first >= height_;
    }

    int width_;
    int height_;
    int rows_ = 0;
    std::vector<double> moves_; // landings in rows 0 .. y - 1
    std::vector<int> endingBefore_; // rows whose last reachable band start is below t
    std::vector<int> startingAfter_; // rows that reach only bands ending above t
};

// Keeps "last in visiting order wins" on every core: each band of target rows walks the
// whole visiting order and writes only its own rows, so every target pixel is written by one
// thread, in the serial order. A band skips the source rows that cannot reach it.
template <typename Offset>
void wingsByTargetBands(const RowView &source, const RowView &target, const Member &member,
                        int period, double scale, bool vector)
{
    const int width = source.width;
    const int height = source.height;

    // S depends only on the column: keep x + xS S and yS S per column, and the range of yS S.
    std::vector<double> columnShiftX(width);
    std::vector<double> columnShiftY(width);
    ColumnSpan rowSpan {std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
    for (int x = 0; x < width; ++x) {
        const double columnTerm = member.columnTerm((x % period) / scale, scale);
        columnShiftX[x] = x + member.xS * columnTerm;
        columnShiftY[x] = member.yS * columnTerm;
        // A NaN lands nowhere, whatever the row.
        rowSpan.lowest = std::fmin(rowSpan.lowest, columnShiftY[x]);
        rowSpan.highest = std::fmax(rowSpan.highest, columnShiftY[x]);
    }
    // T depends only on the row.
    std::vector<double> rowShiftX(height);
    std::vector<double> rowShiftY(height);
    for (int y = 0; y < height; ++y) {
        const double rowTerm = member.rowTerm((y % period) / scale, scale);
        rowShiftX[y] = member.xT * rowTerm;
        rowShiftY[y] = y + member.yT * rowTerm;
    }

    const int bands = std::min(rowThreads(), height);
    const std::vector<int> bandStarts
        = BandBalance(columnShiftX, columnShiftY, rowSpan, rowShiftX, rowShiftY).split(bands);
    const auto bandPixels = static_cast<int>(std::min<std::int64_t>(
        std::numeric_limits<int>::max(), static_cast<std::int64_t>(width) * height / bands));
    forEachRowBand(bandPixels, bands, [&](int firstBand, int endBand) {
        const int firstRow = bandStarts[firstBand];
        const int endRow = bandStarts[endBand];
        for (int y = firstRow; y < endRow; ++y)
            std::memcpy(target.row(y), source.row(y), static_cast<std::size_t>(width) * 3);

        // This thread's target rows as a range of byte offsets.
        const auto low = static_cast<Offset>(firstRow * target.stride);
        const auto span = static_cast<Offset>((endRow - firstRow) * target.stride);
        std::uint8_t *const base = target.row(firstRow);
        std::vector<Offset> landed(width);
        for (int i = 0; i < height; ++i) {
            // Rows from the top, or from the bottom for the member that goes bottom-right
            // first.
            const int y = member.bottomRightFirst ? height - 1 - i : i;
            if (!LandingRange(rowShiftY[y], rowSpan).mayReach(firstRow, endRow))
                continue;

            const Shifts shifts {
                columnShiftX.data(), columnShiftY.data(), rowShiftX[y], rowShiftY[y], width, height,
                target.stride};
            landRow(shifts, landed.data(), vector);
            moveRow(source.row(y), landed.data(), width, low, span, base, member.bottomRightFirst,
                    vector);
        }
    });
}

} // namespace

namespace detail {

void wingsWith(const RowView &source, const RowView &target, WingsMember which, int period,
               double scale, WingsLandingPath path)
{
    // A picture without rows or columns has nothing to move (and no rows to share out).
    if (source.width == 0 || source.height == 0)
        return;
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
        wingsByTargetBands<std::uint32_t>(source, target, member, period, scale,
                                          path == WingsLandingPath::Vector);
    else
        wingsByTargetBands<std::uint64_t>(source, target, member, period, scale, false);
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
