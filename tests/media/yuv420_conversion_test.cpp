/*
 * Checks the conversion of BGR bitmaps and of JPEG planes to 4:2:0 planes, in full and limited
 * range. Bitmaps go through convertBottomUp, which pads and flips them before calling bgrToYuv420
 * and returns the planes in a Picture420. The results are held against values worked by hand and
 * against the formula in double precision. The bitmap path then serves as the reference for
 * jpegYccToYuv420, whose chroma placement and strides are tested on planes built by hand.
 */
#include "media/yuv420_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using media::YuvMatrix;
using media::YuvRange;

// Owns three planes without padding. The vectors are sized from width and height, so those two
// must stay declared before them; likewise v takes its size from u.
struct Picture420
{
    int width, height;
    std::vector<std::uint8_t> y, u, v;

    Picture420(int width, int height)
        : width(width)
        , height(height)
        , y(std::size_t(width * height))
        , u(std::size_t(chromaWidth() * ((height + 1) / 2)))
        , v(u.size())
    { }
    // Rounded up, so an odd last column still gets a chroma sample: a 5x3 picture has 15 luma
    // samples and 3 * 2 = 6 in each chroma plane.
    int chromaWidth() const { return (width + 1) / 2; }
    // The pointers lead into this object's vectors and hold only while it lives and they are not
    // resized.
    media::Yuv420Planes planes()
    {
        return {y.data(), u.data(), v.data(), width, chromaWidth(), chromaWidth()};
    }
};

// Converts rows given top-down, stored bottom-up as a bitmap keeps them.
Picture420 convertBottomUp(const std::vector<std::uint8_t> &topDown, int bytes, int width,
                           int height, YuvRange range, YuvMatrix matrix = YuvMatrix::Bt601)
{
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels of 3 bytes take 15, stored as
    // 16. Four-byte pixels need no padding.
    const std::ptrdiff_t stride = (width * bytes + 3) / 4 * 4;
    // The filler stays in the padding, where a converter that took it for pixels would give wrong
    // samples.
    std::vector<std::uint8_t> stored(std::size_t(stride * height), 0xEE);
    for (int row = 0; row < height; ++row)
        std::copy_n(topDown.begin() + row * width * bytes, width * bytes,
                    stored.begin() + (height - 1 - row) * stride);
    Picture420 out(width, height);
    // The top row is stored last, so the converter starts there and the negative stride leads it
    // down the picture towards the start of the buffer.
    media::bgrToYuv420(stored.data() + (height - 1) * stride, -stride, bytes, width, height, range,
                       out.planes(), matrix);
    return out;
}

// The colour is in the byte order of a bitmap, blue first. The matrix comes last with a default,
// so rows that leave it out mean BT.601.
struct ColourRow
{
    std::uint8_t b, g, r;
    YuvRange range;
    int y, u, v;
    YuvMatrix matrix = YuvMatrix::Bt601;
};

// The BT.601 and BT.709 values of plain colours, worked by hand and rounded to nearest.
TEST(Yuv420Conversion, PlainColoursGiveTheirStandardValues)
{
    // Limited red in BT.601, for example: Y = 16 + 65.481 = 81.5, U = 128 - 37.797 = 90.2 and V =
    // 128 + 112 = 240, which round to 81, 90 and 240.
    const ColourRow rows[] = {
        {255, 255, 255, YuvRange::Full, 255, 128, 128},
        {0, 0, 0, YuvRange::Full, 0, 128, 128},
        {0, 0, 255, YuvRange::Full, 76, 85, 255}, // Cr 255.5 is held at 255
        {255, 0, 0, YuvRange::Full, 29, 255, 107},
        {0, 255, 0, YuvRange::Full, 150, 44, 21},
        {128, 128, 128, YuvRange::Full, 128, 128, 128},
        {255, 255, 255, YuvRange::Limited, 235, 128, 128},
        {0, 0, 0, YuvRange::Limited, 16, 128, 128},
        {0, 0, 255, YuvRange::Limited, 81, 90, 240},
        {255, 0, 0, YuvRange::Limited, 41, 240, 110},
        {0, 255, 0, YuvRange::Limited, 145, 54, 34},
        {255, 255, 255, YuvRange::Limited, 235, 128, 128, YuvMatrix::Bt709},
        {0, 0, 0, YuvRange::Limited, 16, 128, 128, YuvMatrix::Bt709},
        {0, 0, 255, YuvRange::Limited, 63, 102, 240, YuvMatrix::Bt709},
        {255, 0, 0, YuvRange::Limited, 32, 240, 118, YuvMatrix::Bt709},
        {0, 255, 0, YuvRange::Limited, 173, 42, 26, YuvMatrix::Bt709},
    };
    for (const ColourRow &row : rows) {
        for (const int bytes : {3, 4}) {
            SCOPED_TRACE(testing::Message() << int(row.b) << "," << int(row.g) << "," << int(row.r)
                                            << " bytes " << bytes);
            std::vector<std::uint8_t> pixels;
            for (int i = 0; i < 6 * 4; ++i) {
                // The fourth byte is copied only for four-byte pixels and must not affect the
                // result.
                const std::uint8_t pixel[4] = {row.b, row.g, row.r, 0x55};
                pixels.insert(pixels.end(), pixel, pixel + bytes);
            }
            const Picture420 out = convertBottomUp(pixels, bytes, 6, 4, row.range, row.matrix);
            // In a flat picture each chroma block averages to the colour itself, so every sample
            // must match exactly.
            for (const std::uint8_t y : out.y)
                EXPECT_EQ(y, row.y);
            for (std::size_t i = 0; i < out.u.size(); ++i) {
                EXPECT_EQ(out.u[i], row.u);
                EXPECT_EQ(out.v[i], row.v);
            }
        }
    }
}

// Every sample against the formula in double precision, on pictures with odd edges, where a
// chroma block repeats its last column or row, and with rows stored bottom-up.
TEST(Yuv420Conversion, EverySampleIsWithinOneOfTheExactValue)
{
    struct Size
    {
        int width, height;
    };
    for (const Size size : {Size {1, 1}, Size {5, 3}, Size {64, 48}, Size {33, 7}}) {
        for (const YuvRange range : {YuvRange::Full, YuvRange::Limited}) {
            for (const int bytes : {3, 4}) {
                SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " bytes "
                                                << bytes << " range " << int(range));
                const int w = size.width, h = size.height;
                std::vector<std::uint8_t> pixels(std::size_t(w * h * bytes));
                // The fixed seed gives the same pixels on each run, so a failure can be repeated.
                // Unsigned overflow wraps by definition, and the top byte is taken because the low
                // bits of such a generator repeat after a short cycle.
                std::uint32_t seed = 7;
                for (std::uint8_t &value : pixels) {
                    seed = seed * 134775813 + 1;
                    value = std::uint8_t(seed >> 24);
                }
                const Picture420 out = convertBottomUp(pixels, bytes, w, h, range);
                const bool full = range == YuvRange::Full;
                // Clamping repeats the last column or row for chroma blocks that reach past the
                // edge: at width 5 the third block covers columns 4 and 5, and 5 is read as 4.
                const auto channel = [&](int x, int y, int c) {
                    x = std::min(x, w - 1);
                    y = std::min(y, h - 1);
                    return double(pixels[std::size_t((y * w + x) * bytes + c)]);
                };
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const double b = channel(x, y, 0), g = channel(x, y, 1),
                                     r = channel(x, y, 2);
                        // The limited weights add up to 219, so white gives 16 + 219 = 235.
                        const double exact = full
                            ? 0.299 * r + 0.587 * g + 0.114 * b
                            : 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255;
                        // Rounding to nearest is off by 0.5 at most; the other 0.01 leaves room
                        // for small errors in the arithmetic.
                        EXPECT_LE(std::abs(out.y[std::size_t(y * w + x)] - exact), 0.51)
                            << x << "," << y;
                    }
                for (int y = 0; y < (h + 1) / 2; ++y)
                    for (int x = 0; x < out.chromaWidth(); ++x) {
                        double b = 0, g = 0, r = 0;
                        for (const int dy : {0, 1})
                            for (const int dx : {0, 1}) {
                                // The four pixels are averaged as colours first. The formula is
                                // linear, so averaging their chroma values would give the same.
                                b += channel(2 * x + dx, 2 * y + dy, 0) / 4;
                                g += channel(2 * x + dx, 2 * y + dy, 1) / 4;
                                r += channel(2 * x + dx, 2 * y + dy, 2) / 4;
                            }
                        const double u = full ? 128 - 0.168736 * r - 0.331264 * g + 0.5 * b
                                              : 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
                        const double v = full ? 128 + 0.5 * r - 0.418688 * g - 0.081312 * b
                                              : 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
                        const std::size_t at = std::size_t(y * out.chromaWidth() + x);
                        // Full-range chroma reaches 255.5 for pure blue in U and pure red in V,
                        // more than a byte holds, so the exact value is clamped before comparing.
                        EXPECT_LE(std::abs(out.u[at] - std::clamp(u, 0.0, 255.0)), 0.51);
                        EXPECT_LE(std::abs(out.v[at] - std::clamp(v, 0.0, 255.0)), 0.51);
                    }
            }
        }
    }
}

// A JPEG's full-range planes into the encoder's: flat colours land where converting their
// colours directly puts them, in both matrices, and the full range is copied unchanged.
TEST(Yuv420Conversion, JpegPlanesGiveWhatTheirColoursGive)
{
    struct Colour
    {
        std::uint8_t b, g, r;
    };
    const Colour colours[] = {{255, 255, 255}, {0, 0, 0},       {20, 40, 220},  {230, 30, 10},
                              {40, 210, 30},   {128, 128, 128}, {90, 160, 200}, {200, 60, 150}};
    constexpr int w = 8, h = 4;
    for (const Colour colour : colours) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < w * h; ++i)
            pixels.insert(pixels.end(), {colour.b, colour.g, colour.r});
        // JPEG planes are full-range BT.601, which is what the default matrix makes here. The
        // struct below only points into this picture, so it must outlive the conversions.
        Picture420 jpeg = convertBottomUp(pixels, 3, w, h, YuvRange::Full);
        const media::JpegYcc420 stored {jpeg.y.data(), jpeg.u.data(), jpeg.v.data(), w, w / 2};
        for (const auto &[range, matrix] : {std::pair {YuvRange::Full, YuvMatrix::Bt601},
                                            std::pair {YuvRange::Limited, YuvMatrix::Bt601},
                                            std::pair {YuvRange::Limited, YuvMatrix::Bt709}}) {
            SCOPED_TRACE(testing::Message()
                         << int(colour.b) << "," << int(colour.g) << "," << int(colour.r)
                         << " range " << int(range) << " matrix " << int(matrix));
            const Picture420 direct = convertBottomUp(pixels, 3, w, h, range, matrix);
            Picture420 out(w, h);
            media::jpegYccToYuv420(stored, w, h, range, out.planes(), matrix);
            // Rounded once in the JPEG's planes and once more here.
            const int slack = range == YuvRange::Full ? 0 : 1;
            for (std::size_t i = 0; i < out.y.size(); ++i)
                EXPECT_NEAR(out.y[i], direct.y[i], slack);
            for (std::size_t i = 0; i < out.u.size(); ++i) {
                EXPECT_NEAR(out.u[i], direct.u[i], slack);
                EXPECT_NEAR(out.v[i], direct.v[i], slack);
            }
        }
    }
}

// Each chroma sample stays where it was, not averaged with its neighbours again; padded
// strides are honoured; luma follows the chroma nearest it, so a step of colour moves each
// luma sample by the BT.709 share of its own side of the step, three quarters of it beside
// the step.
TEST(Yuv420Conversion, JpegChromaKeepsItsPlaces)
{
    // Both strides are twice the plane's width, so a reader that ignored them would take padding
    // for samples.
    constexpr int w = 8, h = 4, yStride = 16, chromaStride = 8;
    std::vector<std::uint8_t> y(yStride * h, 100), cb(chromaStride * 2, 0), cr(chromaStride * 2);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < w / 2; ++x) {
            cb[std::size_t(row * chromaStride + x)] = x < 2 ? 60 : 200;
            // All eight values differ, from 40 to 197, so a sample that is moved or blended with a
            // neighbour shows up.
            cr[std::size_t(row * chromaStride + x)] = std::uint8_t(40 + 50 * x + 7 * row);
        }
    Picture420 out(w, h);
    media::jpegYccToYuv420({y.data(), cb.data(), cr.data(), yStride, chromaStride}, w, h,
                           YuvRange::Limited, out.planes(), YuvMatrix::Bt601);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < w / 2; ++x) {
            const std::size_t in = std::size_t(row * chromaStride + x);
            const std::size_t at = std::size_t(row * (w / 2) + x);
            // Limited chroma squeezes the distance from 128 by 224/255: Cb 60 becomes 128 - 59.7 =
            // 68.3.
            EXPECT_NEAR(out.u[at], 128 + (cb[in] - 128) * 224.0 / 255, 0.51) << x << "," << row;
            EXPECT_NEAR(out.v[at], 128 + (cr[in] - 128) * 224.0 / 255, 0.51) << x << "," << row;
        }
    // Source and target share the BT.601 matrix, so luma only changes range and the uneven chroma
    // must leave no trace in it.
    for (const std::uint8_t luma : out.y)
        EXPECT_EQ(luma, 102); // 16 + 100 * 219 / 255

    // Blue difference alone, stepping between chroma columns 1 and 2 (luma columns 3 and 4).
    std::fill(cr.begin(), cr.end(), 128);
    media::jpegYccToYuv420({y.data(), cb.data(), cr.data(), yStride, chromaStride}, w, h,
                           YuvRange::Limited, out.planes(), YuvMatrix::Bt709);
    // Y709 = Y601 - 0.1182 Cb - 0.2127 Cr from the BT.601 and BT.709 weights.
    const auto luma = [](double blue) { return 16 + (100 - 0.118188 * (blue - 128)) * 219 / 255; };
    // A chroma sample sits midway between its two luma columns, so columns 1 and 2 are centred at
    // 2.5 and 4.5. Luma column 3 is 0.5 from the first and 1.5 from the second, hence the weights
    // 0.75 and 0.25: a Cb of 95. Column 4 mirrors it with 165.
    const double expected[w] = {
        luma(60),  luma(60),  luma(60), luma(0.75 * 60 + 0.25 * 200), luma(0.75 * 200 + 0.25 * 60),
        luma(200), luma(200), luma(200)};
    // Both chroma rows are alike, so all four luma rows must give the same values.
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            EXPECT_NEAR(out.y[std::size_t(row * w + x)], expected[x], 0.51) << x << "," << row;
}

} // namespace
