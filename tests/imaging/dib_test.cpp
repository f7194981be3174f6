/*
 * Checks how a picture is turned into a bitmap header, colour table and packed pixel rows.
 * GetFrameSizes tells the caller how large the two buffers must be, and GetFrameBits then fills
 * them; Packed runs the two calls in that order for the tests. The expected bytes are either
 * written out by hand or unpacked again and compared with what convertToDepth gives for the same
 * depth.
 */
#include "imaging/depth.h"
#include "imaging/dib.h"

#include <gtest/gtest.h>
#include <vector>

using imaging::GetFrameBits;
using imaging::GetFrameSizes;

namespace {

// Shifts bind tighter than |, so each byte is moved into place before joining: 41 01 00 00 gives
// 0x41 + 0x100 = 321. The last byte is widened to unsigned first because shifting it by 24 as an
// int could reach the sign bit.
std::uint32_t le32(const std::uint8_t *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

// Packs a picture into freshly filled buffers, so untouched padding would show.
struct Packed
{
    Packed(const QImage &picture, int bits)
    {
        // The sizes must be known before the buffers exist. They are cast to size_t, where a
        // negative size would become enormous, so this helper is meant for depths that can be
        // packed.
        const auto sizes = GetFrameSizes(picture, bits);
        header.assign(size_t(sizes.headerBlockSize), 0xaa);
        image.assign(size_t(sizes.imageSize), 0xaa);
        // A constructor cannot return the result, so it is kept for the test to assert before
        // looking at the buffers.
        ok = GetFrameBits(picture, bits, header.data(), image.data());
    }
    std::vector<std::uint8_t> header, image;
    bool ok;
};

} // namespace

TEST(FrameSizes, FollowTheRowAndTableRules)
{
    // Each row is rounded up to a multiple of 4 bytes, and depths up to 8 add 4 bytes per colour
    // to the 40-byte header. For 100 x 10 at 4 bits, a row is 50 bytes padded to 52, giving 520,
    // and the header block is 40 + 16 * 4 = 104.
    const struct
    {
        int width, height, bits, header, image;
    } cases[] = {
        {320, 240, 24, 40, 230400}, {100, 1, 1, 48, 16},        {100, 10, 1, 48, 160},
        {100, 10, 4, 104, 520},     {320, 240, 8, 1064, 76800}, {3, 2, 24, 40, 24},
        {1, 1, 8, 1064, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        const auto sizes = GetFrameSizes(QImage(c.width, c.height, QImage::Format_BGR888), c.bits);
        EXPECT_EQ(sizes.headerBlockSize, c.header);
        EXPECT_EQ(sizes.imageSize, c.image);
    }
}

TEST(FrameHeader, IsALittleEndianBitmapInfoHeader)
{
    // The array has room for the header alone, so FillFrameHeader must not write a colour table
    // even at 8 bits. It starts uninitialised, so fields that should be zero have to be written.
    std::uint8_t header[40];
    imaging::FillFrameHeader(QImage(321, 240, QImage::Format_BGR888), 8, header);
    EXPECT_EQ(le32(header), 40u);
    EXPECT_EQ(le32(header + 4), 321u);
    // A positive height in this header means that the rows are stored bottom-up, which the packing
    // tests below rely on.
    EXPECT_EQ(le32(header + 8), 240u);
    EXPECT_EQ(header[12] | header[13] << 8, 1);
    EXPECT_EQ(header[14] | header[15] << 8, 8);
    EXPECT_EQ(le32(header + 16), 0u);
    // A row of 321 one-byte pixels is padded to 324, so the size field holds 324 * 240 = 77760.
    EXPECT_EQ(le32(header + 20), 324u * 240);
    for (int i = 24; i < 40; ++i)
        EXPECT_EQ(header[i], 0) << i;
}

TEST(FrameBits, Packs24BitRowsBottomUpWithZeroPadding)
{
    QImage picture(3, 2, QImage::Format_BGR888);
    picture.setPixel(0, 0, qRgb(1, 2, 3));
    picture.setPixel(1, 0, qRgb(4, 5, 6));
    picture.setPixel(2, 0, qRgb(7, 8, 9));
    picture.setPixel(0, 1, qRgb(10, 11, 12));
    picture.setPixel(1, 1, qRgb(13, 14, 15));
    picture.setPixel(2, 1, qRgb(16, 17, 18));
    // The bottom row comes first and each pixel is stored blue, green, red, so pixel (0, 1) = 10,
    // 11, 12 opens the data as 12, 11, 10. Nine bytes of colour are followed by three of padding.
    const std::vector<std::uint8_t> expected
        = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
    for (const QImage::Format format :
         {QImage::Format_BGR888, QImage::Format_RGB32, QImage::Format_RGB888}) {
        const Packed packed(picture.convertToFormat(format), 24);
        ASSERT_TRUE(packed.ok);
        EXPECT_EQ(packed.image, expected) << format;
        EXPECT_EQ(le32(packed.header.data() + 4), 3u);
    }
}

TEST(FrameBits, PacksPalettedDepthsWithTheirColourTable)
{
    // Ten pixels leave work at the row's end at each depth: 2 used bytes of 4 at one bit, 5 of 8
    // at four bits, 10 of 12 at eight bits.
    QImage picture(10, 2, QImage::Format_RGB32);
    for (int x = 0; x < 10; ++x) {
        picture.setPixel(x, 0, x % 3 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        picture.setPixel(x, 1, qRgb(x * 25, 255 - x * 25, 51));
    }
    for (const int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        const Packed packed(picture, bits);
        ASSERT_TRUE(packed.ok);
        // The colour choice is tested elsewhere; taking it from convertToDepth here leaves only
        // the packing and table layout under test.
        const QImage reference = imaging::convertToDepth(picture, bits);
        // Colour table: blue, green, red, 0.
        const QList<QRgb> table = reference.colorTable();
        for (int i = 0; i < (1 << bits); ++i) {
            const std::uint8_t *entry = packed.header.data() + 40 + 4 * i;
            EXPECT_EQ(entry[0], qBlue(table[i]));
            EXPECT_EQ(entry[1], qGreen(table[i]));
            EXPECT_EQ(entry[2], qRed(table[i]));
            EXPECT_EQ(entry[3], 0);
        }
        // The picture has two rows, so half of the pixel buffer is one padded row.
        const int stride = packed.image.size() / 2;
        for (int y = 0; y < 2; ++y) {
            // Rows are stored bottom-up: picture row 0 is the second row in the buffer.
            const std::uint8_t *row = packed.image.data() + (1 - y) * stride;
            for (int x = 0; x < 10; ++x) {
                // The leftmost pixel sits in the highest bits. At 4 bits even x takes the high
                // nibble; at 1 bit x = 0 is bit 7 and x = 8 is bit 7 of the next byte.
                const int index = bits == 8 ? row[x]
                    : bits == 4             ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0f
                                            : (row[x / 8] >> (7 - x % 8)) & 1;
                EXPECT_EQ(index, reference.pixelIndex(x, y)) << x << "," << y;
            }
            const int used = (10 * bits + 7) / 8;
            for (int i = used; i < stride; ++i)
                EXPECT_EQ(row[i], 0) << "padding byte " << i;
            if (bits < 8) {
                // At one bit 2 * 8 - 10 = 6 low bits are left over, giving the mask 0x3f. At four
                // bits nothing is left over and the mask is 0.
                EXPECT_EQ(row[used - 1] & ((1 << (used * 8 - 10 * bits)) - 1), 0) << "spare bits";
            }
        }
    }
}

TEST(FrameBits, KeepsAPictureAlreadyAtTheDepth)
{
    // An indexed picture whose three colours fit in 16 entries must keep its own table and
    // indices. Mapping these dark, similar colours onto a standard palette would lose them.
    QImage picture(3, 1, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)});
    picture.scanLine(0)[0] = 2, picture.scanLine(0)[1] = 0, picture.scanLine(0)[2] = 1;
    const Packed packed(picture, 4);
    ASSERT_TRUE(packed.ok);
    // Indices 2, 0, 1 become the nibbles 2, 0 and 1, followed by an empty nibble and two bytes of
    // row padding.
    EXPECT_EQ(packed.image, (std::vector<std::uint8_t> {0x20, 0x10, 0, 0}));
    EXPECT_EQ(packed.header[40 + 4 * 2], 9); // blue of entry 2
    // The source has three colours but the table has 16 places. The buffer was filled with 0xaa,
    // so a zero here must have been written.
    EXPECT_EQ(packed.header[40 + 4 * 3 + 2], 0); // entries past the table are zero
}

TEST(FrameBits, RefusesDepthsItCannotPack)
{
    const QImage picture(4, 4, QImage::Format_BGR888);
    for (const int bits : {0, 2, 16, 32}) {
        // The size reported for such a depth is clamped to zero, because a negative number cast to
        // size_t would ask for a huge buffer.
        std::vector<std::uint8_t> header(40),
            image(size_t(std::max(0, GetFrameSizes(picture, bits).imageSize)));
        EXPECT_FALSE(GetFrameBits(picture, bits, header.data(), image.data())) << bits;
    }
}
