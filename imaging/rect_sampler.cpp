#include "imaging/rect_sampler.h"

#include "imaging/error.h"
#include "imaging/rect_sampler_kernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace imaging {

namespace {

// Catmull-Rom: interpolating, so an unscaled picture at whole-pixel offsets stays sharp.
double cubic(double d)
{
    d = std::abs(d);
    if (d < 1)
        return (1.5 * d - 2.5) * d * d + 1;
    if (d < 2)
        return ((-0.5 * d + 2.5) * d - 4) * d + 2;
    return 0;
}

// The source pixels and weights of each target position along one axis.
struct Axis
{
    int taps = 0;
    std::vector<int> first; // source index of each position's first tap, possibly outside
    std::vector<float> weights; // `taps` per position, adding up to 1
};

Axis axisOf(double start, double length, int size)
{
    const double scale = length / size;
    const double widen = std::max(1.0, scale);
    const double reach = 2 * widen;
    Axis axis;
    // Centres of the taps lie one apart from first one within reach of the centre; more than
    // ceil(2 reach) of them would reach past it, with weight zero.
    axis.taps = int(std::ceil(2 * reach));
    axis.first.resize(std::size_t(size));
    axis.weights.resize(std::size_t(size) * std::size_t(axis.taps));
    for (int i = 0; i < size; ++i) {
        // Pixel centres sit at half-pixel positions on both sides.
        const double centre = start + (i + 0.5) * scale;
        const int first = int(std::floor(centre - 0.5 - reach)) + 1;
        float *weights = &axis.weights[std::size_t(i) * std::size_t(axis.taps)];
        double total = 0;
        for (int k = 0; k < axis.taps; ++k) {
            const double weight = cubic((first + k + 0.5 - centre) / widen);
            weights[k] = float(weight);
            total += weight;
        }
        for (int k = 0; k < axis.taps; ++k)
            weights[k] = float(weights[k] / total);
        axis.first[std::size_t(i)] = first;
    }
    return axis;
}

// Beyond this the sums lose their precision and the buffers their bounds.
constexpr double farthest = 1 << 24;

} // namespace

void sampleRectangle(const QImage &source, const QRectF &area, QImage &target, Bgr fill,
                     int firstRow, int endRow)
{
    if (source.format() != QImage::Format_BGR888 || target.format() != QImage::Format_BGR888)
        throw pictoreel::Error("Sampling needs 24-bit pictures");
    if (!(area.width() > 0 && area.height() > 0) || std::abs(area.left()) > farthest
        || std::abs(area.top()) > farthest || area.width() > farthest || area.height() > farthest)
        throw pictoreel::Error("The rectangle to sample must have a positive size within reach "
                               "of the picture");
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, target.height());
    if (firstRow >= endRow || target.width() <= 0)
        return;

    static const detail::SamplerKernels kernels = detail::samplerKernels(activeSimdLevel());
    const Axis columns = axisOf(area.left(), area.width(), target.width());
    const Axis rows = axisOf(area.top(), area.height(), target.height());
    // The columns that the horizontal taps read, some of them possibly outside the source.
    const int columnBegin = columns.first.front();
    const int columnEnd = columns.first.back() + columns.taps;
    const std::size_t width = std::size_t(columnEnd - columnBegin);
    const int insideBegin = std::clamp(columnBegin, 0, source.width());
    const int insideEnd = std::clamp(columnEnd, 0, source.width());
    const std::size_t inside = std::size_t(std::max(insideEnd - insideBegin, 0));
    const float fillColour[3] = {float(fill.blue), float(fill.green), float(fill.red)};

    std::vector<int> first(columns.first);
    for (int &column : first)
        column -= columnBegin;
    // Three floats a column, and one more that the kernels may read past the last.
    std::vector<float> wide(3 * width + 1, 0.0f);
    // Columns outside the source are the fill colour whatever the rows.
    for (std::size_t c = 0; c < width; ++c)
        for (int k = 0; k < 3; ++k)
            wide[3 * c + std::size_t(k)] = fillColour[k];
    float *insideColumns = wide.data() + 3 * std::size_t(insideBegin - columnBegin);
    std::vector<const std::uint8_t *> tapRows(std::size_t(rows.taps));
    std::vector<float> tapWeights(std::size_t(rows.taps));

    for (int y = firstRow; y < endRow; ++y) {
        float fillWeight = 0;
        int taps = 0;
        const float *weights = &rows.weights[std::size_t(y) * std::size_t(rows.taps)];
        for (int k = 0; k < rows.taps; ++k) {
            const int row = rows.first[std::size_t(y)] + k;
            if (weights[k] == 0.0f)
                continue;
            if (row < 0 || row >= source.height()) {
                fillWeight += weights[k];
            } else {
                tapRows[std::size_t(taps)] = source.constScanLine(row) + 3 * insideBegin;
                tapWeights[std::size_t(taps++)] = weights[k];
            }
        }
        if (inside > 0) {
            kernels.weighRows(insideColumns, tapRows.data(), tapWeights.data(), taps, 3 * inside);
            if (fillWeight != 0.0f)
                for (std::size_t c = 0; c < inside; ++c)
                    for (std::size_t k = 0; k < 3; ++k)
                        insideColumns[3 * c + k] += fillWeight * fillColour[k];
        }
        kernels.sampleColumns(wide.data(), first.data(), columns.weights.data(), columns.taps,
                              target.width(), target.scanLine(y));
    }
}

} // namespace imaging
