#include "imaging/error.h"
#include "imaging/jpeg_codec.h"
#include "imaging/stretch.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

// A JPEG written by libjpeg itself: `configure` sets its parameters after the defaults,
// `started` runs once compression has begun (to write markers), `fill` gives each row.
QByteArray writeJpeg(int width, int height, int components, J_COLOR_SPACE space,
                     const std::function<void(jpeg_compress_struct &)> &configure,
                     const std::function<void(jpeg_compress_struct &)> &started,
                     const std::function<void(int y, std::vector<JSAMPLE> &row)> &fill)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    started(info);
    std::vector<JSAMPLE> row(std::size_t(width * components));
    while (info.next_scanline < info.image_height) {
        fill(int(info.next_scanline), row);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

const auto nothingMore = [](jpeg_compress_struct &) {};

// A 16 x 8 JPEG in the given colour space, every pixel the same sample values, written at the
// best quality so flat colours come back nearly exact.
QByteArray flatJpeg(J_COLOR_SPACE space, std::vector<JSAMPLE> samples)
{
    return writeJpeg(
        16, 8, int(samples.size()), space,
        [](jpeg_compress_struct &info) { jpeg_set_quality(&info, 100, TRUE); }, nothingMore,
        [&](int, std::vector<JSAMPLE> &row) {
            for (std::size_t x = 0; x < row.size(); ++x)
                row[x] = samples[x % samples.size()];
        });
}

enum class Coding { Baseline, Progressive, Arithmetic };

// A 64 x 64 colour JPEG of noise, so that its entropy-coded data is most of the file.
QByteArray noiseJpeg(Coding coding)
{
    unsigned seed = 1;
    return writeJpeg(
        64, 64, 3, JCS_RGB,
        [coding](jpeg_compress_struct &info) {
            if (coding == Coding::Progressive)
                jpeg_simple_progression(&info);
            info.arith_code = coding == Coding::Arithmetic;
        },
        nothingMore,
        [&seed](int, std::vector<JSAMPLE> &row) {
            for (JSAMPLE &sample : row)
                sample = JSAMPLE((seed = seed * 1103515245 + 12345) >> 24);
        });
}

} // namespace

// Data that ends before the picture does is refused, whether the file just stops or a marker
// comes early; libjpeg would fill the rest with grey and only warn.
TEST(JpegReader, RefusesDataThatEndsBeforeThePicture)
{
    const struct
    {
        const char *name;
        Coding coding;
        bool endMarker; // the cut data followed by an end-of-picture marker
    } cases[] = {
        {"baseline", Coding::Baseline, false},
        {"baseline, end marker", Coding::Baseline, true},
        {"progressive", Coding::Progressive, false},
        {"progressive, end marker", Coding::Progressive, true},
        {"arithmetic", Coding::Arithmetic, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = noiseJpeg(c.coding);
        EXPECT_EQ(imaging::decodeJpeg(whole).size(), QSize(64, 64));
        // Halfway through the data of the last scan.
        QByteArray cut = whole.left((whole.lastIndexOf("\xff\xda") + whole.size()) / 2);
        if (c.endMarker)
            cut += "\xff\xd9";
        try {
            imaging::decodeJpeg(cut);
            ADD_FAILURE() << "a cut file was read";
        } catch (const pictoreel::Error &error) {
            EXPECT_STREQ(error.what(), "the JPEG data is cut short");
        }
    }
}

TEST(JpegReader, DecodesColourGreyAndCmykFilesTo24Bits)
{
    const struct
    {
        const char *name;
        J_COLOR_SPACE space;
        std::vector<JSAMPLE> samples;
        QRgb expected;
    } cases[] = {
        {"colour", JCS_RGB, {200, 100, 50}, qRgb(200, 100, 50)},
        {"grey", JCS_GRAYSCALE, {90}, qRgb(90, 90, 90)},
        // Stored inverted, as Adobe writes CMYK: no cyan, full magenta, half yellow, no black.
        {"cmyk", JCS_CMYK, {255, 0, 128, 255}, qRgb(255, 0, 128)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = imaging::decodeJpeg(flatJpeg(c.space, c.samples));
        ASSERT_EQ(picture.format(), QImage::Format_BGR888);
        ASSERT_EQ(picture.size(), QSize(16, 8));
        const QRgb p = picture.pixel(7, 3);
        EXPECT_NEAR(qRed(p), qRed(c.expected), 2);
        EXPECT_NEAR(qGreen(p), qGreen(c.expected), 2);
        EXPECT_NEAR(qBlue(p), qBlue(c.expected), 2);
    }
}

namespace {

struct PlanesFixture
{
    int width = 40, height = 24;
    int components = 3;
    int lumaSampling = 2; // across and down; chroma is 1 x 1
    int orientation = 0; // an EXIF orientation to record, 0 for none
};

// A gradient JPEG with the given sampling, and an EXIF block when an orientation is given.
QByteArray gradientJpeg(const PlanesFixture &f)
{
    return writeJpeg(
        f.width, f.height, f.components, f.components == 3 ? JCS_RGB : JCS_GRAYSCALE,
        [&f](jpeg_compress_struct &info) {
            jpeg_set_quality(&info, 95, TRUE);
            info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = f.lumaSampling;
        },
        [&f](jpeg_compress_struct &info) {
            if (!f.orientation)
                return;
            // "Exif", a little-endian TIFF header, and one entry: the orientation, a short.
            std::vector<unsigned char> exif
                = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
            const unsigned char entry[] = {1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0};
            exif.insert(exif.end(), std::begin(entry), std::end(entry));
            exif.insert(exif.end(), {static_cast<unsigned char>(f.orientation), 0, 0, 0});
            exif.insert(exif.end(), 4, 0); // no next directory
            jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
        },
        [&f](int y, std::vector<JSAMPLE> &row) {
            for (int x = 0; x < f.width; ++x)
                for (int c = 0; c < f.components; ++c) {
                    const int value = c == 0 ? 40 + 4 * x : c == 1 ? 30 + 6 * y : 150 + 2 * (x - y);
                    row[std::size_t(x * f.components + c)] = JSAMPLE(value);
                }
        });
}

} // namespace

// The stored planes of a 4:2:0 JPEG: luma as the colour decoder's colours give it back (the
// chroma's share of the colours cancels out in the luma weights), chroma at half size.
TEST(JpegReader, DecodesStoredPlanesOf420Files)
{
    const PlanesFixture fixture;
    const QByteArray data = gradientJpeg(fixture);
    imaging::JpegPlanes planes;
    ASSERT_TRUE(imaging::decodeJpegPlanes(data, fixture.width, fixture.height, planes));
    EXPECT_EQ(planes.width, fixture.width);
    EXPECT_EQ(planes.height, fixture.height);
    EXPECT_GE(planes.yStride, fixture.width);
    EXPECT_GE(planes.chromaStride, fixture.width / 2);
    const QImage colours = imaging::decodeJpeg(data);
    for (int y = 0; y < fixture.height; ++y)
        for (int x = 0; x < fixture.width; ++x) {
            const QRgb p = colours.pixel(x, y);
            const double luma = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            EXPECT_NEAR(planes.y[std::size_t(y * planes.yStride + x)], luma, 1.5) << x << "," << y;
        }
    // Blue difference from the mean of the 2 x 2 block of colours around each sample.
    for (int y = 0; y < fixture.height / 2; ++y)
        for (int x = 0; x < fixture.width / 2; ++x) {
            double cb = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const QRgb p = colours.pixel(2 * x + dx, 2 * y + dy);
                    cb += (128 - 0.168736 * qRed(p) - 0.331264 * qGreen(p) + 0.5 * qBlue(p)) / 4;
                }
            EXPECT_NEAR(planes.cb[std::size_t(y * planes.chromaStride + x)], cb, 2.5)
                << x << "," << y;
        }
}

// Anything that is not stored upright as 4:2:0 at the size asked for is left to the colour
// decoder; a cut file still fails as it does there.
TEST(JpegReader, LeavesOtherFilesToTheColourDecoder)
{
    const struct
    {
        const char *name;
        PlanesFixture fixture;
        int askedWidth;
    } cases[] = {
        {"another size", {}, 42},
        {"4:4:4", {40, 24, 3, 1, 0}, 40},
        {"grey", {40, 24, 1, 1, 0}, 40},
        {"turned a quarter", {40, 24, 3, 2, 6}, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        imaging::JpegPlanes planes;
        EXPECT_FALSE(imaging::decodeJpegPlanes(gradientJpeg(c.fixture), c.askedWidth,
                                               c.fixture.height, planes));
    }
    imaging::JpegPlanes planes;
    PlanesFixture upright;
    upright.orientation = 1;
    EXPECT_TRUE(imaging::decodeJpegPlanes(gradientJpeg(upright), 40, 24, planes));
    const QByteArray whole = gradientJpeg({});
    try {
        imaging::decodeJpegPlanes(whole.left(whole.size() - 40), 40, 24, planes);
        ADD_FAILURE() << "a cut file was read";
    } catch (const pictoreel::Error &error) {
        EXPECT_STREQ(error.what(), "the JPEG data is cut short");
    }
}

// Decoded straight into a stretched frame, a JPEG gives the pixels of decoding it whole and
// stretching it over the frame, shrunk or enlarged, in colour or grey.
TEST(JpegReader, DecodesStraightIntoAStretchedFrameAsStretchingTheWholePictureWould)
{
    const struct
    {
        const char *name;
        PlanesFixture fixture;
        QSize frame;
    } cases[] = {
        {"shrunk", {}, {17, 9}},
        {"enlarged", {}, {96, 50}},
        {"the same size", {}, {40, 24}},
        {"to one pixel", {}, {1, 1}},
        {"grey, narrower and taller", {40, 24, 1, 1, 0}, {23, 31}},
        {"recorded upright", {40, 24, 3, 2, 1}, {33, 20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = gradientJpeg(c.fixture);
        QImage expected(c.frame, QImage::Format_BGR888);
        imaging::stretchDraw(imaging::decodeJpeg(data), expected, 0, 0, c.frame.width(),
                             c.frame.height());
        QImage frame(c.frame, QImage::Format_BGR888);
        frame.fill(Qt::magenta);
        ASSERT_TRUE(imaging::decodeJpegStretched(data, frame));
        EXPECT_EQ(frame, expected);
    }
}

// A turned or CMYK JPEG is left to the whole-picture decoder, the frame untouched; a cut one
// fails as it does there.
TEST(JpegReader, LeavesTurnedAndCmykFilesToTheWholePictureDecoder)
{
    QImage frame(20, 10, QImage::Format_BGR888);
    frame.fill(Qt::magenta);
    const QImage untouched = frame.copy();
    EXPECT_FALSE(imaging::decodeJpegStretched(gradientJpeg({40, 24, 3, 2, 6}), frame));
    EXPECT_FALSE(imaging::decodeJpegStretched(flatJpeg(JCS_CMYK, {10, 20, 30, 40}), frame));
    EXPECT_EQ(frame, untouched);
    const QByteArray whole = gradientJpeg({});
    try {
        imaging::decodeJpegStretched(whole.left(whole.size() - 40), frame);
        ADD_FAILURE() << "a cut file was read";
    } catch (const pictoreel::Error &error) {
        EXPECT_STREQ(error.what(), "the JPEG data is cut short");
    }
}
