#include "imaging/error.h"
#include "imaging/jpeg_codec.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

// A 16 x 8 JPEG in the given colour space, every pixel the same sample values, written with
// libjpeg itself at the best quality so flat colours come back nearly exact.
QByteArray flatJpeg(J_COLOR_SPACE space, std::vector<JSAMPLE> samples)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = static_cast<int>(samples.size());
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row;
    for (int x = 0; x < 16; ++x)
        row.insert(row.end(), samples.begin(), samples.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

enum class Coding { Baseline, Progressive, Arithmetic };

// A 64 x 64 colour JPEG of noise, so that its entropy-coded data is most of the file.
QByteArray noiseJpeg(Coding coding)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 64;
    info.image_height = 64;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (coding == Coding::Progressive)
        jpeg_simple_progression(&info);
    info.arith_code = coding == Coding::Arithmetic;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(64 * 3);
    unsigned seed = 1;
    while (info.next_scanline < info.image_height) {
        for (JSAMPLE &sample : row)
            sample = JSAMPLE((seed = seed * 1103515245 + 12345) >> 24);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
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
