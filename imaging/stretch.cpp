/*
 * Draws a picture into a target rectangle by picking the nearest source pixel, with mirroring and
 * clipping. makeAxis turns one pair of edges into a clipped range of destination indices; the row
 * loop maps its index to a source row, while the columns are worked out once as byte offsets and
 * reused for the drawn rows. The QImage overload brings both pictures to BGR888 and hands views of
 * them to the row version.
 */
#include "imaging/stretch.h"

#include "imaging/column_gather.h"
#include "imaging/stretch_kernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace imaging {
namespace {

// Source index for each destination index in [first, last) along one axis.
struct Axis
{
    qint64 near; // first destination index covered by the rectangle
    qint64 length; // destination size, > 0
    bool mirrored;
    qint64 first, last; // clipped to the target

    int source(qint64 d, int sourceSize) const
    {
        // Doubling keeps the pixel centre a whole number: with sourceSize 2 and length 4, d = 0,
        // 1, 2, 3 gives 2/8, 6/8, 10/8, 14/8, so indices 0, 0, 1, 1. As d < length, the result
        // stays below sourceSize.
        const auto s = static_cast<int>((2 * d + 1) * sourceSize / (2 * length));
        return mirrored ? sourceSize - 1 - s : s;
    }
};

Axis makeAxis(int from, int to, int targetSize)
{
    Axis axis;
    axis.near = std::min<qint64>(from, to);
    // Widened before subtracting, since the distance between two ints may not fit in an int.
    axis.length = std::abs(qint64(to) - from);
    axis.mirrored = from > to;
    // With near = -5 the first five indices fall outside the target, so first is 5 and near +
    // first is 0.
    axis.first = std::max<qint64>(0, -axis.near);
    axis.last = std::min<qint64>(axis.length, targetSize - axis.near);
    return axis;
}

} // namespace

void stretchDraw(const RowView &source, const RowView &target, int left, int top, int right,
                 int bottom)
{
    if (source.width <= 0 || source.height <= 0)
        return;
    const Axis across = makeAxis(left, right, target.width);
    const Axis down = makeAxis(top, bottom, target.height);
    if (across.first >= across.last || down.first >= down.last)
        return;

    // At equal width the mapping gives s = d, so a row is one contiguous run of bytes and needs no
    // offsets.
    const bool plainRows = !across.mirrored && across.length == source.width;
    const qint64 count = across.last - across.first;
    std::vector<int> columnOffsets;
    if (!plainRows) {
        columnOffsets.resize(static_cast<std::size_t>(count));
        stretchKernels().columnOffsets(columnOffsets.data(), across.first, count, source.width,
                                       across.length, across.mirrored);
    }
    // Planning the wide steps costs about as much as copying one row pixel by pixel.
    const ColumnGather gather(std::move(columnOffsets),
                              down.last - down.first > 1 ? ColumnGather::Path::Fastest
                                                         : ColumnGather::Path::Plain);
    for (qint64 d = down.first; d < down.last; ++d) {
        const std::uint8_t *in = source.row(down.source(d, source.height));
        std::uint8_t *out
            = target.row(static_cast<int>(down.near + d)) + 3 * (across.near + across.first);
        if (plainRows) {
            std::memcpy(out, in + 3 * across.first, size_t(count) * 3);
            continue;
        }
        gather.copyRow(in, out);
    }
}

void stretchDraw(const QImage &source, QImage &target, int left, int top, int right, int bottom)
{
    if (source.isNull() || target.isNull())
        return;
    // This replaces the caller's picture, which stays BGR888 afterwards.
    if (target.format() != QImage::Format_BGR888)
        target = target.convertToFormat(QImage::Format_BGR888);
    const QImage converted = source.convertToFormat(QImage::Format_BGR888);
    // Read through constBits so a shared source is not copied.
    const RowView from {const_cast<std::uint8_t *>(converted.constBits()), converted.width(),
                        converted.height(), converted.bytesPerLine()};
    stretchDraw(from, rowView(target), left, top, right, bottom);
}

} // namespace imaging
