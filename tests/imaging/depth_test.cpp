/*
 * Checks convertToDepth at 1, 4, 8 and 24 bits, and that other depths leave the picture alone.
 * Hand-picked colours pin the thresholds and ties, and a brute-force search over the palettes then
 * confirms the indices for a large picture. The remaining tests cover output formats and colour
 * tables, the layout of the 256-entry palette, and the packing of one-bit rows. Indices mean
 * something only together with their palette, so the brute-force test compares the colour table
 * before the pixels.
 */
#include "imaging/depth.h"
#include "imaging/random.h"
#include "tests/support/test_pictures.h"

#include <QSet>
#include <gtest/gtest.h>

using imaging::convertToDepth;

namespace {

// The nearest entry by brute force: smallest squared distance, lowest index on a tie.
int nearestByHand(const QList<QRgb> &palette, int r, int g, int b)
{
    // The strict comparison below keeps the earlier entry on a tie: (255, 128, 0) is 127 * 127 =
    // 16129 from both olive and yellow. The largest distance, 3 * 255 * 255 = 195075, fits an int
    // easily.
    int best = 0, bestDistance = INT32_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = r - qRed(palette[i]), dg = g - qGreen(palette[i]),
                  db = b - qBlue(palette[i]);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return best;
}

} // namespace

// For one bit the channel sum decides: black and white are equally far at 765 / 2 = 382.5, so 382
// gives index 0 and 383 gives 1.
TEST(DepthConversion, PicksTheNearestColour)
{
    const struct
    {
        QRgb colour;
        int bits;
        int index;
    } cases[] = {
        {qRgb(127, 128, 127), 1, 0}, // sum 382: nearer black
        {qRgb(128, 128, 127), 1, 1}, // sum 383: nearer white
        {qRgb(255, 0, 0), 1, 0},       {qRgb(200, 200, 200), 4, 7}, // silver
        {qRgb(100, 0, 0), 4, 1}, // maroon
        {qRgb(130, 130, 130), 4, 8}, // grey
        {qRgb(255, 128, 0), 4, 3}, // as near olive as yellow: the lower index wins
        {qRgb(0, 250, 250), 4, 14}, // aqua
        {qRgb(51, 102, 153), 8, 51}, // on the cube: 1 * 36 + 2 * 6 + 3
        {qRgb(20, 20, 20), 8, 218}, // extra grey 19
        {qRgb(255, 255, 255), 8, 215},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, colour " << std::hex << c.colour);
        const QImage converted
            = convertToDepth(solidPicture(1, 1, c.colour, QImage::Format_BGR888), c.bits);
        EXPECT_EQ(converted.pixelIndex(0, 0), c.index);
    }
}

TEST(DepthConversion, AgreesWithBruteForceOverTheColourSpace)
{
    // The two arrays run in parallel: entry p of palettes is the table expected for entry p of
    // bits.
    const QList<QRgb> *palettes[] = {&imaging::systemPalette16(), &imaging::halftonePalette256()};
    const int bits[] = {4, 8};
    // Every grey, every value of each channel alone, and random colours elsewhere.
    QImage picture(256, 4 + 120, QImage::Format_BGR888);
    imaging::RandomGenerator random;
    // Rows 0 to 3 hold the ramps; the 120 rows after them add 120 * 256 = 30720 random colours.
    for (int y = 0; y < picture.height(); ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < 256; ++x) {
            int r = 0, g = 0, b = 0;
            switch (y) {
            case 0:
                r = g = b = x;
                break;
            case 1:
                r = x;
                break;
            case 2:
                g = x;
                break;
            case 3:
                b = x;
                break;
            default:
                r = random.next(256), g = random.next(256), b = random.next(256);
            }
            // BGR888 stores blue first, which is why the comparison below reads red from byte 3 x
            // + 2.
            row[3 * x] = uchar(b), row[3 * x + 1] = uchar(g), row[3 * x + 2] = uchar(r);
        }
    }
    for (int p = 0; p < 2; ++p) {
        const QImage converted = convertToDepth(picture, bits[p]);
        // A different table would make the index comparison meaningless, so the test stops here.
        ASSERT_EQ(converted.colorTable(), *palettes[p]);
        // Mismatches are counted and reported once per depth; a check per pixel could print 31744
        // failures.
        int mismatches = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const uchar *in = picture.constScanLine(y);
            const uchar *out = converted.constScanLine(y);
            for (int x = 0; x < picture.width(); ++x)
                mismatches += out[x]
                    != nearestByHand(*palettes[p], in[3 * x + 2], in[3 * x + 1], in[3 * x]);
        }
        EXPECT_EQ(mismatches, 0) << bits[p] << " bits";
    }
}

TEST(DepthConversion, GivesTheFormatOfEachDepthFromAnyFormat)
{
    // Nine pixels need a second byte in a one-bit row, and 27 bytes of 24-bit data are padded to
    // 28, so code that ignores padding or partial bytes shows up. The colours are opaque, so none
    // of the input formats loses anything.
    QImage source(9, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            source.setPixel(x, y, qRgb(x * 28, y * 60, (x * y * 13) % 256));
    const QImage::Format inputs[] = {QImage::Format_RGB32, QImage::Format_BGR888,
                                     QImage::Format_ARGB32, QImage::Format_RGB888};
    // Both references come from the RGB32 source; equality with them below shows that the input
    // format does not affect the result.
    const QImage reference1 = convertToDepth(source, 1);
    const QImage reference8 = convertToDepth(source, 8);
    for (const QImage::Format input : inputs) {
        SCOPED_TRACE(input);
        const QImage picture = source.convertToFormat(input);
        const QImage mono = convertToDepth(picture, 1);
        EXPECT_EQ(mono.format(), QImage::Format_Mono);
        EXPECT_EQ(mono.colorTable(), (QList<QRgb> {qRgb(0, 0, 0), qRgb(255, 255, 255)}));
        EXPECT_EQ(mono, reference1);
        const QImage four = convertToDepth(picture, 4);
        // Four-bit pictures still use a whole byte per index; only the table is limited to 16
        // colours.
        EXPECT_EQ(four.format(), QImage::Format_Indexed8);
        EXPECT_EQ(four.colorCount(), 16);
        EXPECT_EQ(convertToDepth(picture, 8), reference8);
        const QImage full = convertToDepth(picture, 24);
        EXPECT_EQ(full.format(), QImage::Format_BGR888);
        // Image equality includes the format, so the result goes back to RGB32 before it is
        // compared.
        EXPECT_EQ(full.convertToFormat(QImage::Format_RGB32), source);
        // Depths without a conversion return the picture in its own format, not an error.
        for (const int other : {0, 2, 16, 32}) {
            const QImage same = convertToDepth(picture, other);
            EXPECT_EQ(same.format(), input);
            EXPECT_EQ(same, picture);
        }
    }
}

TEST(DepthConversion, HalftonePaletteHoldsTheCubeAndFortyDistinctGreys)
{
    const QList<QRgb> &palette = imaging::halftonePalette256();
    ASSERT_EQ(palette.size(), 256);
    EXPECT_EQ(palette[0], qRgb(0, 0, 0));
    // Cube entries sit at 36 r + 6 g + b with channel steps of 51: 36 + 24 + 5 = 65 holds (51,
    // 204, 255). The cube fills 0 to 215 and the greys 216 to 255.
    EXPECT_EQ(palette[1 * 36 + 4 * 6 + 5], qRgb(51, 204, 255));
    EXPECT_EQ(palette[216], qRgb(6, 6, 6));
    EXPECT_EQ(palette[255], qRgb(249, 249, 249));
    // A repeated colour could never be picked at its higher index, as ties go to the lower one.
    EXPECT_EQ(QSet<QRgb>(palette.begin(), palette.end()).size(), 256);
}

TEST(DepthConversion, OneBitKeepsEveryPixelInPlace)
{
    // 19 pixels: two whole bytes and a partial one.
    const char *pattern = "1101000111010110011";
    QImage picture(19, 2, QImage::Format_BGR888);
    for (int x = 0; x < 19; ++x) {
        // The sums are 550 and 380, on either side of the 382.5 threshold, so the pattern's digits
        // are the expected indices. The second row swaps the colours and must give the inverse.
        const QRgb colour = pattern[x] == '1' ? qRgb(250, 200, 100) : qRgb(90, 90, 200);
        picture.setPixel(x, 0, colour);
        picture.setPixel(x, 1, pattern[x] == '1' ? qRgb(90, 90, 200) : qRgb(250, 200, 100));
    }
    const QImage mono = convertToDepth(picture, 1);
    for (int x = 0; x < 19; ++x) {
        EXPECT_EQ(mono.pixelIndex(x, 0), pattern[x] - '0') << x;
        EXPECT_EQ(mono.pixelIndex(x, 1), '1' - pattern[x]) << x;
    }
}
