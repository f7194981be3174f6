#include "media/yuv420_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace media {
namespace {

constexpr int fractionBits = 16;

// Coefficients of one output component: out = (r*R + g*G + b*B) / 2^16 + offset.
struct Weights
{
    std::int32_t r, g, b;
    std::int32_t offset;
};

struct Matrix
{
    Weights y, u, v;
};

constexpr std::int32_t fixed(double value)
{
    return std::int32_t(value * (1 << fractionBits) + (value < 0 ? -0.5 : 0.5));
}

// JPEG (JFIF) full range.
constexpr Matrix fullRange {
    {fixed(0.299), fixed(0.587), fixed(0.114), 0},
    {fixed(-0.168736), fixed(-0.331264), fixed(0.5), 128},
    {fixed(0.5), fixed(-0.418688), fixed(-0.081312), 128},
};

// Video range: luma 16 to 235, chroma 16 to 240.
constexpr Matrix limitedRange {
    {fixed(65.481 / 255), fixed(128.553 / 255), fixed(24.966 / 255), 16},
    {fixed(-37.797 / 255), fixed(-74.203 / 255), fixed(112.0 / 255), 128},
    {fixed(112.0 / 255), fixed(-93.786 / 255), fixed(-18.214 / 255), 128},
};

// BT.709 in the video range, for HD frames.
constexpr Matrix limitedRangeBt709 {
    {fixed(46.559 / 255), fixed(156.629 / 255), fixed(15.812 / 255), 16},
    {fixed(-25.664 / 255), fixed(-86.336 / 255), fixed(112.0 / 255), 128},
    {fixed(112.0 / 255), fixed(-101.730 / 255), fixed(-10.270 / 255), 128},
};

// `shift` extra bits divide a sum of 2^shift pixels into their mean; offset and rounding are
// folded into one constant.
inline std::uint8_t apply(const Weights &w, std::int32_t b, std::int32_t g, std::int32_t r,
                          int shift)
{
    const int bits = fractionBits + shift;
    const std::int32_t sum = w.r * r + w.g * g + w.b * b + (w.offset << bits) + (1 << (bits - 1));
    const std::int32_t value = sum >> bits;
    return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// High half of a 16 x 16-bit product, which vectorises as one instruction.
inline std::uint16_t highHalf(std::uint16_t a, std::uint16_t b)
{
    return std::uint16_t((std::uint32_t(a) * b) >> 16);
}

// Luma in 16-bit lanes: each channel scaled by 256 times its weight, so the terms lose less
// than 1/256 each before the sum is rounded.
template <int bytes>
void lumaRow(const std::uint8_t *__restrict row, int width, const Weights &w,
             std::uint8_t *__restrict out)
{
    const std::uint16_t wr = std::uint16_t(w.r), wg = std::uint16_t(w.g), wb = std::uint16_t(w.b);
    const std::uint16_t offset = std::uint16_t((w.offset << 8) + 128);
    for (int x = 0; x < width; ++x) {
        const std::uint16_t sum
            = std::uint16_t(highHalf(std::uint16_t(row[x * bytes + 2] << 8), wr)
                            + highHalf(std::uint16_t(row[x * bytes + 1] << 8), wg)
                            + highHalf(std::uint16_t(row[x * bytes] << 8), wb) + offset);
        out[x] = std::uint8_t(sum >> 8);
    }
}

// Sums of the blue, green and red of each 2 x 2 block over two rows.
template <int bytes>
void blockSums(const std::uint8_t *top, const std::uint8_t *bottom, int width, std::int32_t *b,
               std::int32_t *g, std::int32_t *r)
{
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        const int x = 2 * i * bytes;
        b[i] = top[x] + top[x + bytes] + bottom[x] + bottom[x + bytes];
        g[i] = top[x + 1] + top[x + bytes + 1] + bottom[x + 1] + bottom[x + bytes + 1];
        r[i] = top[x + 2] + top[x + bytes + 2] + bottom[x + 2] + bottom[x + bytes + 2];
    }
    // An odd right edge repeats its last column.
    if (width % 2) {
        const int x = (width - 1) * bytes;
        b[pairs] = 2 * (top[x] + bottom[x]);
        g[pairs] = 2 * (top[x + 1] + bottom[x + 1]);
        r[pairs] = 2 * (top[x + 2] + bottom[x + 2]);
    }
}

void chromaRow(const std::int32_t *b, const std::int32_t *g, const std::int32_t *r, int count,
               const Weights &w, std::uint8_t *out)
{
    for (int i = 0; i < count; ++i)
        out[i] = apply(w, b[i], g[i], r[i], 2);
}

template <int bytes>
void convert(const std::uint8_t *rows, std::ptrdiff_t stride, int width, int height,
             const Matrix &m, const Yuv420Planes &planes)
{
    const int chromaWidth = (width + 1) / 2;
    std::vector<std::int32_t> sums(3 * std::size_t(chromaWidth));
    std::int32_t *b = sums.data();
    std::int32_t *g = b + chromaWidth;
    std::int32_t *r = g + chromaWidth;
    for (int y = 0; y < height; y += 2) {
        const std::uint8_t *top = rows + y * stride;
        // The row below, or the row itself at an odd bottom edge.
        const bool pair = y + 1 < height;
        const std::uint8_t *bottom = pair ? top + stride : top;
        lumaRow<bytes>(top, width, m.y, planes.y + std::ptrdiff_t(y) * planes.yStride);
        if (pair)
            lumaRow<bytes>(bottom, width, m.y, planes.y + std::ptrdiff_t(y + 1) * planes.yStride);
        blockSums<bytes>(top, bottom, width, b, g, r);
        chromaRow(b, g, r, chromaWidth, m.u, planes.u + std::ptrdiff_t(y / 2) * planes.uStride);
        chromaRow(b, g, r, chromaWidth, m.v, planes.v + std::ptrdiff_t(y / 2) * planes.vStride);
    }
}

// From full-range BT.601 Y'CbCr (chroma centred on 0) to the video range of a target matrix:
// y = Y*yY + Cb*yCb + Cr*yCr + 16, cb = Cb*bCb + Cr*bCr + 128, cr = Cb*rCb + Cr*rCr + 128.
struct YccMatrix
{
    std::int32_t yY, yCb, yCr, bCb, bCr, rCb, rCr;
};

// Through R = Y + ar*Cr, B = Y + ab*Cb and G from the BT.601 luma weights, then into the
// target's luma and colour differences, scaled into 219 and 224 levels.
constexpr YccMatrix limitedYccMatrix(double kr, double kb)
{
    constexpr double kr601 = 0.299, kb601 = 0.114, kg601 = 1 - kr601 - kb601;
    constexpr double ar = 2 * (1 - kr601), ab = 2 * (1 - kb601);
    const double kg = 1 - kr - kb;
    const double yCb = kb * ab - kg * kb601 * ab / kg601;
    const double yCr = kr * ar - kg * kr601 * ar / kg601;
    const double luma = 219.0 / 255, chroma = 224.0 / 255;
    return {fixed(luma),
            fixed(yCb * luma),
            fixed(yCr * luma),
            fixed((ab - yCb) / (2 * (1 - kb)) * chroma),
            fixed(-yCr / (2 * (1 - kb)) * chroma),
            fixed(-yCb / (2 * (1 - kr)) * chroma),
            fixed((ar - yCr) / (2 * (1 - kr)) * chroma)};
}

constexpr YccMatrix limitedYccBt601 = limitedYccMatrix(0.299, 0.114);
constexpr YccMatrix limitedYccBt709 = limitedYccMatrix(0.2126, 0.0722);

inline std::uint8_t clampedSample(std::int32_t sum, std::int32_t offset)
{
    const std::int32_t value = ((sum + (1 << (fractionBits - 1))) >> fractionBits) + offset;
    return std::uint8_t(std::clamp(value, 0, 255));
}

// The luma's share of the chroma at chroma resolution, with the first and last column repeated
// once beyond the edges.
void lumaChromaTerms(const std::uint8_t *cb, const std::uint8_t *cr, int chromaWidth,
                     const YccMatrix &m, std::int32_t *terms)
{
    for (int x = 0; x < chromaWidth; ++x)
        terms[x + 1] = m.yCb * (cb[x] - 128) + m.yCr * (cr[x] - 128);
    terms[0] = terms[1];
    terms[chromaWidth + 1] = terms[chromaWidth];
}

void jpegYccRows(const JpegYcc420 &in, int width, int height, const YccMatrix &m,
                 const Yuv420Planes &out)
{
    const int chromaWidth = width / 2, chromaHeight = height / 2;
    // Three chroma rows of luma terms (above, own, below) and one row mixed from them.
    std::vector<std::int32_t> buffer(4 * std::size_t(chromaWidth + 2));
    std::int32_t *rows[3]
        = {buffer.data(), buffer.data() + chromaWidth + 2, buffer.data() + 2 * (chromaWidth + 2)};
    std::int32_t *mixed = buffer.data() + 3 * (chromaWidth + 2);
    const auto termsOf = [&](int cy, std::int32_t *terms) {
        lumaChromaTerms(in.cb + cy * in.chromaStride, in.cr + cy * in.chromaStride, chromaWidth, m,
                        terms);
    };
    termsOf(0, rows[1]);
    std::copy_n(rows[1], chromaWidth + 2, rows[0]);
    for (int cy = 0; cy < chromaHeight; ++cy) {
        const std::uint8_t *cb = in.cb + cy * in.chromaStride;
        const std::uint8_t *cr = in.cr + cy * in.chromaStride;
        std::uint8_t *u = out.u + std::ptrdiff_t(cy) * out.uStride;
        std::uint8_t *v = out.v + std::ptrdiff_t(cy) * out.vStride;
        for (int x = 0; x < chromaWidth; ++x) {
            const std::int32_t b = cb[x] - 128, r = cr[x] - 128;
            u[x] = clampedSample(m.bCb * b + m.bCr * r, 128);
            v[x] = clampedSample(m.rCb * b + m.rCr * r, 128);
        }
        if (cy + 1 < chromaHeight)
            termsOf(cy + 1, rows[2]);
        else
            std::copy_n(rows[1], chromaWidth + 2, rows[2]);
        // Chroma sits between its four luma samples, so each luma sample takes the terms
        // nearest to it, 3 : 1 across and down.
        for (int half = 0; half < 2; ++half) {
            const std::int32_t *near = rows[1], *far = rows[half == 0 ? 0 : 2];
            for (int x = 0; x < chromaWidth + 2; ++x)
                mixed[x] = 3 * near[x] + far[x];
            const int row = 2 * cy + half;
            const std::uint8_t *y = in.y + row * in.yStride;
            std::uint8_t *luma = out.y + std::ptrdiff_t(row) * out.yStride;
            for (int i = 0; i < chromaWidth; ++i) {
                const std::int32_t left = 3 * mixed[i + 1] + mixed[i];
                const std::int32_t right = 3 * mixed[i + 1] + mixed[i + 2];
                luma[2 * i] = clampedSample(m.yY * y[2 * i] + (left + 8) / 16, 16);
                luma[2 * i + 1] = clampedSample(m.yY * y[2 * i + 1] + (right + 8) / 16, 16);
            }
        }
        std::rotate(rows, rows + 1, rows + 3);
    }
}

void copyPlane(const std::uint8_t *in, std::ptrdiff_t inStride, int width, int height,
               std::uint8_t *out, std::ptrdiff_t outStride)
{
    for (int row = 0; row < height; ++row)
        std::memcpy(out + row * outStride, in + row * inStride, std::size_t(width));
}

} // namespace

void jpegYccToYuv420(const JpegYcc420 &in, int width, int height, YuvRange range,
                     const Yuv420Planes &planes, YuvMatrix matrix)
{
    if (range == YuvRange::Full) {
        copyPlane(in.y, in.yStride, width, height, planes.y, planes.yStride);
        copyPlane(in.cb, in.chromaStride, width / 2, height / 2, planes.u, planes.uStride);
        copyPlane(in.cr, in.chromaStride, width / 2, height / 2, planes.v, planes.vStride);
        return;
    }
    jpegYccRows(in, width, height, matrix == YuvMatrix::Bt709 ? limitedYccBt709 : limitedYccBt601,
                planes);
}

// Wider vectors where the processor has them: three-byte pixels need many shuffles, which the
// baseline instruction set does slowly. Clang refuses flatten beside target_clones, and without
// it the clones would gain nothing, so a clang build (the fuzzers) has the baseline alone.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define WIDER_VECTORS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default"), flatten))
#else
#define WIDER_VECTORS
#endif

WIDER_VECTORS void bgrToYuv420(const std::uint8_t *rows, std::ptrdiff_t stride, int bytesPerPixel,
                               int width, int height, YuvRange range, const Yuv420Planes &planes,
                               YuvMatrix matrix)
{
    const Matrix &m = range == YuvRange::Full ? fullRange
        : matrix == YuvMatrix::Bt709          ? limitedRangeBt709
                                              : limitedRange;
    if (bytesPerPixel == 4)
        convert<4>(rows, stride, width, height, m, planes);
    else
        convert<3>(rows, stride, width, height, m, planes);
}

} // namespace media
