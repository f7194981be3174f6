#include "fx/effects/squeeze.h"

#include "fx/effects/picture_buffer.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"
#include "imaging/stretch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fx {

using imaging::RowView;

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// Columns first .. first + width - 1 of the source rows y .. y + rows - 1, as a picture to
// stretch-draw onto as many rows of the target: its rows map one to one.
RowView rowStrip(const RowView &picture, int y, int rows, int first, int width)
{
    return {picture.pixel(first, y), width, rows, picture.stride};
}

// Runs draw(y, rows, value) over the rows firstRow .. endRow - 1 grouped into runs of
// neighbouring rows with the same value of valueOf(y): one stretch-draw then serves a whole
// run, and works out its column mapping once.
template <typename ValueOf, typename Draw>
void forEachRun(int firstRow, int endRow, ValueOf valueOf, Draw draw)
{
    if (firstRow >= endRow)
        return;
    int runStart = firstRow;
    auto runValue = valueOf(firstRow);
    for (int y = firstRow + 1; y < endRow; ++y) {
        const auto value = valueOf(y);
        if (value != runValue) {
            draw(runStart, y - runStart, runValue);
            runStart = y;
            runValue = value;
        }
    }
    draw(runStart, endRow - runStart, runValue);
}

// turns x pi x y / (H - 1): 0 on the top row, turns x pi on the bottom one. A picture one
// row high has no bottom row apart from its top row, so its row counts as the top.
long double rowAngle(int y, int height, int turns)
{
    if (height <= 1)
        return 0;
    return turns * kPi * y / (height - 1);
}

int roundedTimes(long double fraction, int amount)
{
    return static_cast<int>(imaging::roundHalfEven(fraction * amount));
}

// How many columns row y gives up on each side of its span.
int rowInset(RowSqueeze mode, int y, int height, int amount)
{
    switch (mode) {
    case RowSqueeze::Top:
        return roundedTimes(static_cast<long double>(height - 1 - y) / height, amount);
    case RowSqueeze::Bottom:
        return roundedTimes(static_cast<long double>(y) / height, amount);
    case RowSqueeze::Diamond:
        return roundedTimes(std::fabs(std::cos(rowAngle(y, height, 1))), amount);
    case RowSqueeze::Waste:
    case RowSqueeze::Round:
        return roundedTimes(std::fabs(std::sin(rowAngle(y, height, 1))), amount);
    case RowSqueeze::Round2:
        return roundedTimes(std::fabs(std::sin(rowAngle(y, height, 2))), amount);
    }
    return 0;
}

} // namespace

void squeezeHorizontal(const RowView &source, const RowView &target, int amount)
{
    const int inset = amount * (source.width / 180);
    imaging::stretchDraw(source, target, inset, 1, source.width - inset, source.height);
}

void squeezeVertical(const RowView &source, const RowView &target, int amount)
{
    const int inset = amount * (source.height / 170);
    imaging::stretchDraw(source, target, 1, inset, source.width, source.height - inset);
}

void squeezeRows(const RowView &source, const RowView &target, RowSqueeze mode, int amount)
{
    const int half = source.width / 2;
    amount = std::min(amount, half);
    const bool aroundMiddle = mode == RowSqueeze::Round || mode == RowSqueeze::Round2;
    // Each row is drawn into its own row of the target.
    forEachRowBand(source.width, source.height, [&](int firstRow, int endRow) {
        forEachRun(
            firstRow, endRow, [&](int y) { return rowInset(mode, y, source.height, amount); },
            [&](int y, int rows, int inset) {
                const int left = aroundMiddle ? half - inset : inset;
                const int right = aroundMiddle ? half + inset : source.width - inset;
                imaging::stretchDraw(rowStrip(source, y, rows, 0, source.width), target, left, y,
                                     right, y + rows);
            });
    });
}

void split(const RowView &source, const RowView &target, Split mode, int amount)
{
    if (amount == 0) {
        copyPicture(source, target);
        return;
    }
    const int half = source.width / 2;
    amount = std::min(amount, half);
    const int lastColumn = source.width - 1;
    forEachRowBand(source.width, source.height, [&](int firstRow, int endRow) {
        const auto spanOf = [&](int y) {
            const long double angle = rowAngle(y, source.height, 1);
            const long double fraction = mode == Split::Round ? std::sin(angle) : std::cos(angle);
            return roundedTimes(std::fabs(fraction), amount);
        };
        forEachRun(firstRow, endRow, spanOf, [&](int y, int rows, int span) {
            // On an odd width the last column of the row is not used.
            imaging::stretchDraw(rowStrip(source, y, rows, 0, half), target, 0, y, span, y + rows);
            imaging::stretchDraw(rowStrip(source, y, rows, half, half), target, lastColumn - span,
                                 y, lastColumn, y + rows);
        });
    });
}

} // namespace fx
