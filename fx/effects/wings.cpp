#include "fx/effects/wings.h"

#include "fx/effects/picture_buffer.h"
#include "imaging/numeric.h"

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
    copyPicture(source, target);
    // At a scale of 0 every phase divides by zero; the picture stays as it is.
    if (scale == 0)
        return;

    const Member &member = kMembers[static_cast<int>(which)];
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

    const int step = member.bottomRightFirst ? -1 : 1;
    const int firstRow = member.bottomRightFirst ? height - 1 : 0;
    const int firstColumn = member.bottomRightFirst ? width - 1 : 0;
    for (int i = 0, y = firstRow; i < height; ++i, y += step) {
        const double rowTerm = member.rowTerm((y % period) / scale, scale);
        const double rowShiftX = member.xT * rowTerm;
        const double rowShiftY = y + member.yT * rowTerm;
        const uint8_t *from = source.row(y);
        for (int j = 0, x = firstColumn; j < width; ++j, x += step) {
            const long newX = landing(std::fabs(columnShiftX[x] + rowShiftX), width);
            const long newY = landing(std::fabs(rowShiftY + columnShiftY[x]), height);
            if (newX >= 0 && newY >= 0)
                copyPixel(from + 3 * x,
                          target.pixel(static_cast<int>(newX), static_cast<int>(newY)));
        }
    }
}

} // namespace fx
