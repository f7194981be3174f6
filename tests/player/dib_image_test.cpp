/*
 * Checks how packed bitmaps, a header followed by an optional colour table or bit masks and then
 * the pixel rows, become a QImage. A helper assembles each bitmap in memory, and a table of cases
 * sends several depths through imageFromPackedDib and compares all four pixels. Separate tests
 * cover bitmaps that must be refused and frames that are shown without copying. The functions get
 * a bare pointer and no length, so the header alone tells them what follows.
 */
#include "player/dib_image.h"
#include "vfw/avifile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 2 x 2 packed bitmap: header, colour table, rows padded to 4 bytes.
std::vector<std::uint8_t> packedDib(int bits, int height, std::uint32_t colours,
                                    std::uint32_t compression,
                                    const std::vector<std::uint8_t> &tail)
{
    vfw::BITMAPINFOHEADER header;
    header.biWidth = 2;
    header.biHeight = height;
    header.biBitCount = std::uint16_t(bits);
    header.biClrUsed = colours;
    header.biCompression = compression;
    // The buffer ends exactly where the tail does, so the tail must hold every table entry, mask
    // and padded row the header promises. An empty tail suits only bitmaps refused on their
    // header.
    std::vector<std::uint8_t> bytes(sizeof header + tail.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::copy(tail.begin(), tail.end(), bytes.begin() + sizeof header);
    return bytes;
}

struct DibCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    std::vector<std::uint8_t> dib;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
};

class DibImageTest : public ::testing::TestWithParam<DibCase>
{
};

TEST_P(DibImageTest, ConvertsEveryPixelInPlace)
{
    const DibCase &c = GetParam();
    QImage image;
    ASSERT_TRUE(imageFromPackedDib(c.dib.data(), image));
    ASSERT_EQ(image.size(), QSize(2, 2));
    // qRgb gives alpha 255, so Bits32, whose fourth bytes are 0, also checks that this byte does
    // not come out as transparency.
    EXPECT_EQ(image.pixel(0, 0), c.topLeft);
    EXPECT_EQ(image.pixel(1, 0), c.topRight);
    EXPECT_EQ(image.pixel(0, 1), c.bottomLeft);
    EXPECT_EQ(image.pixel(1, 1), c.bottomRight);
}

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
           white = qRgb(255, 255, 255), grey = qRgb(0x80, 0x80, 0x80);

// Pixels are stored blue, green, red; two 24-bit pixels take 6 bytes and 2 of padding. A height of
// -2 reads the same bytes top-down. In Bits4 the high half of a byte is the left pixel, so 0x01
// means entries 0 and 1, red then white. Bits16Fields565 has three 4-byte masks before its rows.
INSTANTIATE_TEST_SUITE_P(
    Depths, DibImageTest,
    ::testing::Values(
        // Rows bottom-up: the first stored row is the bottom one.
        DibCase {"Bits24",
                 packedDib(24, 2, 0, vfw::BI_RGB,
                           {0, 0, 255, 0, 255, 0, 0, 0, /**/ 255, 0, 0, 255, 255, 255, 0, 0}),
                 blue, white, red, green},
        DibCase {"Bits24TopDown",
                 packedDib(24, -2, 0, vfw::BI_RGB,
                           {0, 0, 255, 0, 255, 0, 0, 0, /**/ 255, 0, 0, 255, 255, 255, 0, 0}),
                 red, green, blue, white},
        DibCase {"Bits32",
                 packedDib(32, 2, 0, vfw::BI_RGB,
                           {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0x80, 0x80, 0x80, 0}),
                 blue, grey, red, green},
        // Palette of three colours, biClrUsed 3, then one byte per pixel.
        DibCase {"Bits8", packedDib(8, 2, 3, vfw::BI_RGB, {0, 0, 255,    0, 0, 255, 0, 0, 255, 0,
                                                           0, 0, /**/ 0, 1, 0, 0,   2, 2, 0,   0}),
                 blue, blue, red, green},
        DibCase {"Bits4",
                 packedDib(4, 2, 2, vfw::BI_RGB,
                           {0, 0, 255, 0, 255, 255, 255, 0, /**/ 0x01, 0, 0, 0, 0x10, 0, 0, 0}),
                 white, red, red, white},
        // 5-5-5: 0x7C00 red, 0x03E0 green, 0x001F blue, 0x7FFF white.
        DibCase {"Bits16",
                 packedDib(16, 2, 0, vfw::BI_RGB, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}),
                 blue, white, red, green},
        // 5-6-5 through bit fields: 0xF800 red, 0x07E0 green.
        DibCase {"Bits16Fields565",
                 packedDib(16, 2, 0, vfw::BI_BITFIELDS,
                           {0x00, 0xF8, 0,         0,    0xE0, 0x07, 0,    0,    0x1F, 0,
                            0,    0,    /**/ 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}),
                 blue, white, red, green}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DibImage, RefusesWhatItCannotShow)
{
    QImage image;
    // Depth 24 and height 2 are accepted above, so the compression decides here. Nothing follows
    // the header, so the refusal must come before a pixel is read.
    EXPECT_FALSE(imageFromPackedDib(packedDib(24, 2, 0, vfw::BI_RLE8, {}).data(), image));
    EXPECT_FALSE(imageFromPackedDib(
        packedDib(12, 2, 0, vfw::BI_RGB, std::vector<std::uint8_t>(16)).data(), image));
    EXPECT_FALSE(imageFromPackedDib(packedDib(24, 0, 0, vfw::BI_RGB, {}).data(), image));
}

// A decoder's 32-bit top-down frame is shown from the decoder's own memory; any other layout
// is left to the conversion.
TEST(DibImage, WrapsOnlyTopDownThirtyTwoBitFrames)
{
    const std::vector<std::uint8_t> pixels = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                                              0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::vector<std::uint8_t> topDown = packedDib(32, -2, 0, vfw::BI_RGB, pixels);
    QImage image;
    // The image borrows topDown's bytes, so topDown must outlive it.
    ASSERT_TRUE(wrapDecodedFrame(topDown.data(), image));
    EXPECT_EQ(image.constBits(), topDown.data() + sizeof(vfw::BITMAPINFOHEADER));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 0), red);
    EXPECT_EQ(image.pixel(1, 0), green);
    EXPECT_EQ(image.pixel(0, 1), blue);
    EXPECT_EQ(image.pixel(1, 1), white);

    // Each differs from the accepted frame in one respect: bottom-up rows, 24 bits, bit fields, or
    // one colour table entry, which would stand before the pixels.
    for (const std::vector<std::uint8_t> &other :
         {packedDib(32, 2, 0, vfw::BI_RGB, pixels), packedDib(24, -2, 0, vfw::BI_RGB, pixels),
          packedDib(32, -2, 0, vfw::BI_BITFIELDS, pixels),
          packedDib(32, -2, 1, vfw::BI_RGB, pixels)})
        EXPECT_FALSE(wrapDecodedFrame(other.data(), image));
}

} // namespace
