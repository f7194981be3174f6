#include "fx/effects/wings.h"

#include "fx/effects/picture_buffer.h"
#include "fx/effects/row_bands.h"
#include "fx/effects/wings_kernels.h"
#include "imaging/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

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
                if (wingsLanding(std::fabs(columnShiftX[x] + rowShiftX[y]), width_) >= 0) {
                    const long newY
                        = wingsLanding(std::fabs(rowShiftY[y] + columnShiftY[x]), height_);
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
void wingsByTargetBands(const WingsKernels &kernels, const RowView &source, const RowView &target,
                        const Member &member, int period, double scale)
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

            const WingsShifts shifts {
                columnShiftX.data(), columnShiftY.data(), rowShiftX[y], rowShiftY[y], width, height,
                target.stride};
            // 64-bit offsets, for pictures of 4 GiB and more, have only the plain kernels.
            if constexpr (std::is_same_v<Offset, std::uint32_t>) {
                kernels.landColumns(shifts, 0, landed.data());
                kernels.moveRow(source.row(y), landed.data(), width, low, span, base,
                                member.bottomRightFirst);
            } else {
                landColumnsPlain(shifts, 0, landed.data());
                moveRowPlain(source.row(y), landed.data(), width, low, span, base,
                             member.bottomRightFirst);
            }
        }
    });
}

} // namespace

namespace detail {

void wingsWith(const WingsKernels &kernels, const RowView &source, const RowView &target,
               WingsMember which, int period, double scale, WingsOffsets offsets)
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
    if (narrow && offsets == WingsOffsets::Fitting)
        wingsByTargetBands<std::uint32_t>(kernels, source, target, member, period, scale);
    else
        wingsByTargetBands<std::uint64_t>(kernels, source, target, member, period, scale);
}

} // namespace detail

void wings(const RowView &source, const RowView &target, WingsMember which, int period,
           double scale)
{
    detail::wingsWith(wingsKernels(), source, target, which, period, scale,
                      detail::WingsOffsets::Fitting);
}

} // namespace fx
