#include "fx/effects/wings.h"

#include "fx/effects/picture_buffer.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"

#include <algorithm>
#include <cmath>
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

// Round(value) for a value already known to be at least 0, or -1 when it lands at limit or
// beyond (the tangent terms can send it far past any picture).
inline long landing(double value, int limit)
{
    if (!(value < limit))
        return -1;
    const long whole = imaging::roundHalfEven(value);
    return whole < limit ? whole : -1;
}

} // namespace

void wings(const RowView &source, const RowView &target, WingsMember which, int period,
           double scale)
{
    // At a scale of 0 every phase divides by zero; the picture stays as it is.
    if (scale == 0) {
        copyPicture(source, target);
        return;
    }

    const Member &member = kMembers[static_cast<int>(which)];
    const int width = source.width;
    const int height = source.height;

    // S depends only on the column: keep x + xS S and yS S per column; T only on the row.
    std::vector<double> columnShiftX(width);
    std::vector<double> columnShiftY(width);
    for (int x = 0; x < width; ++x) {
        const double columnTerm = member.columnTerm((x % period) / scale, scale);
        columnShiftX[x] = x + member.xS * columnTerm;
        columnShiftY[x] = member.yS * columnTerm;
    }
    std::vector<double> rowShiftX(height);
    std::vector<double> rowShiftY(height);
    for (int y = 0; y < height; ++y) {
        const double rowTerm = member.rowTerm((y % period) / scale, scale);
        rowShiftX[y] = member.xT * rowTerm;
        rowShiftY[y] = y + member.yT * rowTerm;
    }
    // Row y + T lands within [lowest, highest] of these plus it (IEEE addition is monotonic);
    // the tangent terms can make them infinite or NaN, and then any row may land anywhere.
    const auto [lowestShift, highestShift]
        = std::minmax_element(columnShiftY.begin(), columnShiftY.end());
    const double lowest = *lowestShift;
    const double highest = *highestShift;
    const bool bounded = std::all_of(columnShiftY.begin(), columnShiftY.end(),
                                     [](double shift) { return std::isfinite(shift); });

    // Where two pixels land on the same place the later one wins, so pixels go in their
    // order. Each thread owns a band of target rows: it refills them from the source, then
    // runs through every source row that can land in them, in order, and keeps what does;
    // every target pixel thus sees all its writers in the one-core order. Only as many bands
    // as threads, and one when a tangent term can send any row anywhere: the source rows
    // that can reach two bands are read by both.
    const bool worthSplitting = bounded && width * height >= 64 * 1024;
    const int bands = worthSplitting ? std::min(rowThreads(), height) : 1;
    forEachRowBand(width * height / bands, bands, [&](int firstBand, int endBand) {
        // Byte stores may alias anything, so the loop reads only locals.
        const RowView from = source;
        const RowView to = target;
        const double *shiftX = columnShiftX.data();
        const double *shiftY = columnShiftY.data();
        const int top = static_cast<int>(static_cast<long long>(height) * firstBand / bands);
        const int bottom = static_cast<int>(static_cast<long long>(height) * endBand / bands);
        copyPicture(RowView {from.row(top), width, bottom - top, from.stride},
                    RowView {to.row(top), width, bottom - top, to.stride});

        const auto reaches = [&](int y) {
            if (!bounded)
                return true;
            const double low = rowShiftY[y] + lowest;
            const double high = rowShiftY[y] + highest;
            const double nearest = low >= 0 ? low : (high <= 0 ? -high : 0);
            const double farthest = std::max(std::fabs(low), std::fabs(high));
            // Rounding moves a landing by at most half a row.
            return farthest + 1 >= top && nearest - 1 < bottom;
        };
        const int step = member.bottomRightFirst ? -1 : 1;
        const int firstRow = member.bottomRightFirst ? height - 1 : 0;
        const int firstColumn = member.bottomRightFirst ? width - 1 : 0;
        for (int i = 0, y = firstRow; i < height; ++i, y += step) {
            if (!reaches(y))
                continue;
            const double acrossShift = rowShiftX[y];
            const double downShift = rowShiftY[y];
            const uint8_t *row = from.row(y);
            for (int j = 0, x = firstColumn; j < width; ++j, x += step) {
                const long newY = landing(std::fabs(downShift + shiftY[x]), height);
                if (newY < top || newY >= bottom)
                    continue;
                const long newX = landing(std::fabs(shiftX[x] + acrossShift), width);
                if (newX >= 0)
                    copyPixel(row + 3 * x,
                              to.pixel(static_cast<int>(newX), static_cast<int>(newY)));
            }
        }
    });
}

} // namespace fx
