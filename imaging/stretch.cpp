#include "imaging/stretch.h"

#include "imaging/column_gather.h"
#include "imaging/cpu_features.h"

#include <immintrin.h>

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
        const auto s = static_cast<int>((2 * d + 1) * sourceSize / (2 * length));
        return mirrored ? sourceSize - 1 - s : s;
    }
};

Axis makeAxis(int from, int to, int targetSize)
{
    Axis axis;
    axis.near = std::min<qint64>(from, to);
    axis.length = std::abs(qint64(to) - from);
    axis.mirrored = from > to;
    axis.first = std::max<qint64>(0, -axis.near);
    axis.last = std::min<qint64>(axis.length, targetSize - axis.near);
    return axis;
}

// The byte offsets of source() for the destination columns first .. first + count - 1, 8 at
// a time. Doubles hold every numerator exactly below 2^53, and then the floor of their
// correctly rounded quotient is the integer quotient: a quotient that is not a whole number
// lies at least 1 / denominator from one, more than the rounding can move it.
// GCC 12's AVX-512 intrinsics start from self-initialised "undefined" vectors, which the
// uninitialised-value warnings take for reads of unset values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512vl"))) void mapColumnsWide(int *offsets, qint64 first,
                                                                qint64 count, int sourceWidth,
                                                                qint64 denominator, bool mirrored)
{
    const __m512d width = _mm512_set1_pd(sourceWidth);
    const __m512d divisor = _mm512_set1_pd(static_cast<double>(denominator));
    const __m512d lanes = _mm512_setr_pd(1, 3, 5, 7, 9, 11, 13, 15);
    const __m256i last = _mm256_set1_epi32(sourceWidth - 1);
    for (qint64 d = 0; d < count; d += 8) {
        const __m512d numerator = _mm512_mul_pd(
            _mm512_add_pd(_mm512_set1_pd(static_cast<double>(2 * (first + d))), lanes), width);
        __m256i column = _mm512_cvttpd_epi32(_mm512_div_pd(numerator, divisor));
        if (mirrored)
            column = _mm256_sub_epi32(last, column);
        const auto keep = static_cast<__mmask8>(count - d >= 8 ? 0xFF : (1u << (count - d)) - 1);
        _mm256_mask_storeu_epi32(offsets + d, keep,
                                 _mm256_add_epi32(column, _mm256_add_epi32(column, column)));
    }
}
#pragma GCC diagnostic pop

} // namespace

namespace detail {

std::vector<int> stretchColumnOffsets(int sourceWidth, qint64 length, bool mirrored, qint64 first,
                                      qint64 count, bool wide)
{
    std::vector<int> offsets;
    const qint64 denominator = 2 * length;
    if (wide && (2 * (first + count) + 1) * qint64(sourceWidth) < (qint64 {1} << 53)) {
        offsets.resize(size_t(count));
        mapColumnsWide(offsets.data(), first, count, sourceWidth, denominator, mirrored);
        return offsets;
    }
    // The quotient of source() stepped along exactly: each step adds 2 * width to the
    // numerator, so the division is done once instead of once per column.
    offsets.reserve(size_t(count));
    const qint64 stepQuotient = 2 * qint64(sourceWidth) / denominator;
    const qint64 stepRest = 2 * qint64(sourceWidth) % denominator;
    const qint64 numerator = (2 * first + 1) * sourceWidth;
    qint64 quotient = numerator / denominator;
    qint64 rest = numerator % denominator;
    for (qint64 d = 0; d < count; ++d) {
        const auto s = static_cast<int>(quotient);
        offsets.push_back(3 * (mirrored ? sourceWidth - 1 - s : s));
        quotient += stepQuotient;
        rest += stepRest;
        if (rest >= denominator) {
            rest -= denominator;
            ++quotient;
        }
    }
    return offsets;
}

} // namespace detail

void stretchDraw(const RowView &source, const RowView &target, int left, int top, int right,
                 int bottom)
{
    if (source.width <= 0 || source.height <= 0)
        return;
    const Axis across = makeAxis(left, right, target.width);
    const Axis down = makeAxis(top, bottom, target.height);
    if (across.first >= across.last || down.first >= down.last)
        return;

    const bool plainRows = !across.mirrored && across.length == source.width;
    const qint64 count = across.last - across.first;
    std::vector<int> columnOffsets;
    if (!plainRows)
        columnOffsets = detail::stretchColumnOffsets(source.width, across.length, across.mirrored,
                                                     across.first, count, hasAvx512Bw());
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
    if (target.format() != QImage::Format_BGR888)
        target = target.convertToFormat(QImage::Format_BGR888);
    const QImage converted = source.convertToFormat(QImage::Format_BGR888);
    // Read through constBits so a shared source is not copied.
    const RowView from {const_cast<std::uint8_t *>(converted.constBits()), converted.width(),
                        converted.height(), converted.bytesPerLine()};
    stretchDraw(from, rowView(target), left, top, right, bottom);
}

} // namespace imaging
