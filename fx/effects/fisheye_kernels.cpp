#include "fx/effects/fisheye_kernels.h"

#include <cmath>

namespace fx {

namespace {

// One axis of a fisheye sample: the first of the two neighbouring source lines, already
// wrapped into the picture, the second (past the last line it is line 0) and their weights.
struct AxisSample
{
    int first;
    int second;
    float firstWeight;
    float secondWeight;
};

// value mod size for a value of at least 0.
long long remainderOf(long long value, int size)
{
    if (value < size)
        return value;
    if (value < 2LL * size)
        return value - size;
    return value % size;
}

AxisSample sampleAxis(float position, int size)
{
    // The sample can lie far outside the picture near the lens edge, beyond int range.
    long long whole = static_cast<long long>(position);
    AxisSample sample;
    if (position >= 0) {
        const float fraction = position - static_cast<float>(whole);
        sample.firstWeight = 1 - fraction;
        sample.secondWeight = fraction;
    } else {
        const float gap = static_cast<float>(whole) - position;
        sample.firstWeight = gap;
        sample.secondWeight = 1 - gap;
    }
    // Wrapped into the picture; most samples lie within one turn, where a subtraction does
    // what the slow 64-bit remainder would.
    if (whole < 0)
        whole = (size - 1) - remainderOf(-whole, size);
    else if (whole > size - 1)
        whole = remainderOf(whole, size);
    sample.first = static_cast<int>(whole);
    sample.second = sample.first + 1 > size - 1 ? 0 : sample.first + 1;
    return sample;
}

// One output pixel as the sum of four source pixels, each weighted by a product of two
// weights, rounded as lrint does.
void blendPixel(const FisheyeQuarter &quarter, float sampleX, float sampleY, std::uint8_t *out)
{
    const AxisSample across = sampleAxis(sampleX, quarter.fromWidth);
    const AxisSample down = sampleAxis(sampleY, quarter.fromHeight);
    const std::uint8_t *top = quarter.from + down.first * quarter.fromStride;
    const std::uint8_t *bottom = quarter.from + down.second * quarter.fromStride;
    for (int c = 0; c < 3; ++c) {
        float sum = top[3 * across.first + c] * across.firstWeight * down.firstWeight;
        sum += top[3 * across.second + c] * across.secondWeight * down.firstWeight;
        sum += bottom[3 * across.first + c] * across.firstWeight * down.secondWeight;
        sum += bottom[3 * across.second + c] * across.secondWeight * down.secondWeight;
        out[c] = static_cast<std::uint8_t>(std::lrint(sum));
    }
}

} // namespace

int fisheyeFirstLine(float position, int size)
{
    return sampleAxis(position, size).first;
}

// Where the lens sends the pixel at (centreX + dx, centreY + dy): to the source point at
// (centreX + offsetX, centreY + offsetY); exactly on the rim, where the lens formula divides by
// zero, the pixel keeps its own colour.
void lensSpanPlain(const FisheyeQuarter &quarter, int y, int first, int end)
{
    const int mirrorY = quarter.height - y;
    const bool hasMirrorRow = mirrorY != y && mirrorY < quarter.height;
    const float dy = static_cast<float>(y) - quarter.centreY;
    for (int x = first; x < end; ++x) {
        const int mirrorX = quarter.width - x;
        const bool hasMirrorColumn = mirrorX != x && mirrorX < quarter.width;
        const float dx = static_cast<float>(x) - quarter.centreX;
        const float distance = std::sqrt(dx * dx + dy * dy);
        float offsetX = 0;
        float offsetY = 0;
        bool onRim = false;
        if (distance != 0) {
            const float toEdge = 1 - distance / quarter.radius;
            onRim = toEdge == 0;
            const float newDistance = (1 / toEdge - 1) * (quarter.radius / 2);
            offsetX = dx * newDistance / distance;
            offsetY = dy * newDistance / distance;
        }
        const auto draw = [&](int column, int row, float sampleX, float sampleY) {
            std::uint8_t *out = quarter.to + row * quarter.toStride + 3 * column;
            if (!onRim) {
                blendPixel(quarter, sampleX, sampleY, out);
                return;
            }
            const std::uint8_t *own = quarter.from + row * quarter.fromStride + 3 * column;
            out[0] = own[0];
            out[1] = own[1];
            out[2] = own[2];
        };
        const float left = quarter.centreX + offsetX;
        const float right = quarter.centreX - offsetX;
        const float top = quarter.centreY + offsetY;
        const float bottom = quarter.centreY - offsetY;
        draw(x, y, left, top);
        if (hasMirrorColumn)
            draw(mirrorX, y, right, top);
        if (hasMirrorRow) {
            draw(x, mirrorY, left, bottom);
            if (hasMirrorColumn)
                draw(mirrorX, mirrorY, right, bottom);
        }
    }
}

FisheyeKernels fisheyeKernelsFor(imaging::SimdLevel level)
{
    FisheyeKernels kernels {lensSpanPlain};
#if defined(__x86_64__)
    initFisheyeKernelsX86(kernels, level);
#else
    (void)level;
#endif
    return kernels;
}

const FisheyeKernels &fisheyeKernels()
{
    static const FisheyeKernels kernels = fisheyeKernelsFor(imaging::activeSimdLevel());
    return kernels;
}

} // namespace fx
