#include "fx/effects/fractal.h"

#include "fx/effects/cpu_features.h"
#include "fx/effects/row_bands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace fx {

namespace {

// Sixteen colours as blue, green, red bytes.
constexpr std::uint8_t kPalette[16][3] = {
    {0, 0, 0}, // black
    {128, 0, 0}, // navy
    {0, 128, 0}, // green
    {255, 255, 0}, // aqua
    {0, 0, 255}, // red
    {128, 0, 128}, // purple
    {0, 0, 128}, // maroon
    {192, 192, 192}, // silver
    {128, 128, 128}, // gray
    {255, 0, 0}, // blue
    {0, 255, 0}, // lime
    {0, 128, 128}, // olive
    {255, 0, 255}, // fuchsia
    {128, 128, 0}, // teal
    {0, 255, 255}, // yellow
    {255, 255, 255}, // white
};

// Points iterated side by side, one per lane of a vector of doubles; every lane does exactly
// the scalar arithmetic (IEEE multiplies, adds and compares, no contraction), so the lanes
// and the instruction set change the speed, never a pixel. Several vectors go through each
// step together: their chains of multiplies and adds are independent, so the processor
// overlaps them. With AVX-512 each vector is one register, with AVX2 two, else four.
constexpr int kLanes = 8;
constexpr int kVectors = 2;
constexpr int kPoints = kLanes * kVectors;
typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));
typedef long long LaneFlags __attribute__((vector_size(kLanes * sizeof(long long))));

// Where kPoints points start, and the constant added at each step.
struct Points
{
    const double *x;
    const double *y;
    const double *cx;
    const double *cy;
};

// For each point, the index of the first z whose squared magnitude reached 4, or limit when
// none did within limit steps. The test looks at the squares of the step before, so a point
// whose start lies outside the circle of radius 2 still takes one step and gets 0. Inlined
// into each caller, which picks the instruction set, how to ask whether any lane still runs and
// how often: where asking costs more than a step, every few steps.
template <int kAskEvery, typename AnyLane>
__attribute__((always_inline)) inline void
escapeSteps(const Points &points, int limit, LaneFlags (&steps)[kVectors], AnyLane anyLane)
{
    Lanes zx[kVectors], zy[kVectors], cx[kVectors], cy[kVectors];
    Lanes a[kVectors] = {};
    Lanes b[kVectors] = {};
    LaneFlags running[kVectors];
    _Pragma("GCC unroll 4") for (int v = 0; v < kVectors; ++v)
    {
        std::memcpy(&zx[v], points.x + kLanes * v, sizeof(Lanes));
        std::memcpy(&zy[v], points.y + kLanes * v, sizeof(Lanes));
        std::memcpy(&cx[v], points.cx + kLanes * v, sizeof(Lanes));
        std::memcpy(&cy[v], points.cy + kLanes * v, sizeof(Lanes));
        steps[v] = LaneFlags {};
        running[v] = steps[v] - 1; // all lanes (true is -1)
    }
    for (int k = 0; k <= limit; ++k) {
        // A lane stops counting at its first failed test; what it computes after that is
        // never used.
        LaneFlags anyRunning = {};
        _Pragma("GCC unroll 4") for (int v = 0; v < kVectors; ++v)
        {
            running[v] &= a[v] + b[v] < 4;
            anyRunning |= running[v];
        }
        if (k % kAskEvery == kAskEvery - 1 && !anyLane(anyRunning))
            break;
        _Pragma("GCC unroll 4") for (int v = 0; v < kVectors; ++v)
        {
            steps[v] -= running[v];
            a[v] = zx[v] * zx[v];
            b[v] = zy[v] * zy[v];
            const Lanes nextY = 2 * zx[v] * zy[v] + cy[v];
            zx[v] = a[v] - b[v] + cx[v];
            zy[v] = nextY;
        }
    }
    for (LaneFlags &counted : steps)
        counted -= 1;
}

// The palette entry of an escape step: limits above 16 cycle through the palette, and a point
// that never escaped is black.
int paletteIndex(long long step, int limit)
{
    return step == limit ? 0 : static_cast<int>(step % 16);
}

// Paints count (at most kPoints) pixels from their points.
__attribute__((target_clones("avx512f", "avx2", "default"))) void
paintPointsPlain(const Points &points, int limit, int count, std::uint8_t *out)
{
    LaneFlags steps[kVectors];
    // Looking across the lanes one by one costs more than a step: ask every fourth.
    escapeSteps<4>(points, limit, steps, [](const LaneFlags &flags) {
        bool any = false;
        for (int lane = 0; lane < kLanes; ++lane)
            any = any || flags[lane];
        return any;
    });
    for (int i = 0; i < count; ++i, out += 3) {
        const std::uint8_t *colour = kPalette[paletteIndex(steps[i / kLanes][i % kLanes], limit)];
        out[0] = colour[0];
        out[1] = colour[1];
        out[2] = colour[2];
    }
}

#if defined(__x86_64__)
FX_AVX512_BEGIN

// The same steps, then the colours picked and laid out as 48 bytes in registers by two byte
// permutes, and one masked store: painting byte by byte from the steps cost as much as
// the escapes.
FX_AVX512_VBMI void paintPointsAvx512(const Points &points, int limit, int count, std::uint8_t *out)
{
    static_assert(kLanes == 8 && kVectors == 2);
    LaneFlags steps[kVectors];
    // One test instruction: ask at every step.
    escapeSteps<1>(points, limit, steps, [](const LaneFlags &flags) FX_AVX512_VBMI {
        __m512i lanes;
        std::memcpy(&lanes, &flags, sizeof lanes);
        return _mm512_test_epi64_mask(lanes, lanes) != 0;
    });
    // The unmasked forms start from "undefined" vectors, which GCC 12 warns about.
    const __mmask64 kAll = _cvtu64_mask64(~std::uint64_t {0});
    const __m512i limits = _mm512_set1_epi64(limit);
    const __m512i fifteen = _mm512_set1_epi64(15);
    // Steps are never negative, so step % 16 is step & 15.
    const auto indices = [&](const LaneFlags &lanes) FX_AVX512_VBMI {
        __m512i step;
        std::memcpy(&step, &lanes, sizeof step);
        return _mm512_maskz_cvtepi64_epi8(
            0xff, _mm512_maskz_and_epi64(_mm512_cmpneq_epi64_mask(step, limits), step, fifteen));
    };
    // Byte j of the output is byte j % 3 of pixel j / 3's colour.
    alignas(64) static constexpr std::uint8_t kPixelOfByte[64] = {
        0, 0, 0, 1, 1, 1, 2,  2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  5,  6,  6,  6,  7,  7,  7,
        8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15};
    alignas(64) static constexpr std::uint8_t kChannelOfByte[64]
        = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2,
           0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    const __m512i pixelIndices
        = _mm512_castsi128_si512(_mm_unpacklo_epi64(indices(steps[0]), indices(steps[1])));
    const __m512i perPixelByte
        = _mm512_maskz_permutexvar_epi8(kAll, _mm512_load_si512(kPixelOfByte), pixelIndices);
    const __m512i paletteBytes = _mm512_add_epi8(
        _mm512_add_epi8(perPixelByte, _mm512_add_epi8(perPixelByte, perPixelByte)),
        _mm512_load_si512(kChannelOfByte));
    const __m512i palette
        = _mm512_maskz_loadu_epi8(_cvtu64_mask64((std::uint64_t {1} << 48) - 1), kPalette);
    const __m512i colours = _mm512_maskz_permutexvar_epi8(kAll, paletteBytes, palette);
    // Plain stores cost half what a byte-masked one does; the last block of a row takes the
    // mask.
    if (count == kPoints) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm512_castsi512_si256(colours));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 32),
                         _mm512_extracti32x4_epi32(colours, 2));
    } else {
        _mm512_mask_storeu_epi8(out, _cvtu64_mask64((std::uint64_t {1} << (3 * count)) - 1),
                                colours);
    }
}

FX_AVX512_END
#endif

} // namespace

namespace detail {

void fractalWith(const imaging::RowView &picture, int iterationLimit, FractalSet set,
                 const Viewport &viewport, FractalPath path)
{
    const int limit = std::max(iterationLimit, 16);
    const double stepX = (viewport.right - viewport.left) / picture.width;
    const double stepY = (viewport.bottom - viewport.top) / picture.height;
    const bool julia = set == FractalSet::Julia;
#if defined(__x86_64__)
    const auto paint = path == FractalPath::Vector ? paintPointsAvx512 : paintPointsPlain;
#else
    const auto paint = paintPointsPlain;
#endif

    // The real part of a point depends only on its column; the padding past the last column
    // is computed and dropped.
    const int paddedWidth = (picture.width + kPoints - 1) / kPoints * kPoints;
    std::vector<double> columnX(paddedWidth);
    for (int x = 0; x < paddedWidth; ++x)
        columnX[x] = viewport.left + x * stepX;

    forEachRowBand(picture.width, picture.height, [&](int firstRow, int endRow) {
        const imaging::RowView view = picture;
        const double zeros[kPoints] = {};
        double ones[kPoints];
        std::fill(std::begin(ones), std::end(ones), 1.0);
        double rowY[kPoints];
        for (int y = firstRow; y < endRow; ++y) {
            std::fill(std::begin(rowY), std::end(rowY), viewport.top + y * stepY);
            std::uint8_t *out = view.row(y);
            for (int x0 = 0; x0 < view.width; x0 += kPoints, out += 3 * kPoints) {
                const double *pointX = columnX.data() + x0;
                paint(julia ? Points {pointX, rowY, zeros, ones}
                            : Points {zeros, zeros, pointX, rowY},
                      limit, std::min(kPoints, view.width - x0), out);
            }
        }
    });
}

} // namespace detail

void fractal(const imaging::RowView &picture, int iterationLimit, FractalSet set,
             const Viewport &viewport)
{
    detail::fractalWith(picture, iterationLimit, set, viewport,
                        hasAvx512Vbmi() ? detail::FractalPath::Vector : detail::FractalPath::Plain);
}

Viewport fractalViewport(int amount)
{
    const long double left = 0.028L * amount - 2.25L;
    const long double top = 0.009L * amount - 1.5L;
    return {static_cast<double>(left), static_cast<double>(top), 0.75, 1.5};
}

} // namespace fx
