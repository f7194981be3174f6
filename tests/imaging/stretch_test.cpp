/*
 * Paints source pictures whose pixels carry their own coordinates, draws them onto a white target
 * and reads back which source pixel landed where. A table of small pictures states the expected
 * rows as text, for plain, mirrored, scaled, empty and clipped rectangles. Two more tests cover a
 * mirrored rectangle much narrower than its source and drawing through row views. The last one
 * skips pictures and holds the column offsets of the SIMD kernels against a plain integer
 * division.
 */
#include "imaging/stretch.h"
#include "imaging/stretch_kernels.h"
#include "tests/imaging/simd_levels.h"
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>

using imaging::stretchDraw;

namespace {

// Each pixel holds its own coordinates: red = x, green = y.
QImage coordinates(int width, int height)
{
    QImage picture(width, height, QImage::Format_BGR888);
    // Blue is 7 everywhere, so no source pixel can be mistaken for the white that map() shows as
    // "-". qRgb keeps the low 8 bits of each value, so columns past 255 wrap: x = 314 is stored as
    // red 58.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x, y, 7));
    return picture;
}

// The source pixel each target pixel shows, as "x,y", or "-" where it stayed white.
std::string map(const QImage &target, int y)
{
    std::string text;
    for (int x = 0; x < target.width(); ++x) {
        const QRgb p = target.pixel(x, y);
        text += p == qRgb(255, 255, 255)
            ? "-"
            : std::to_string(qRed(p)) + "," + std::to_string(qGreen(p));
        // The space follows the last cell too, which is why the expected rows end in one.
        text += ' ';
    }
    return text;
}

} // namespace

TEST(StretchDraw, MapsPixelCentresAndMirrorsReversedRectangles)
{
    const struct
    {
        const char *name;
        int sourceWidth, sourceHeight, targetWidth, targetHeight;
        int left, top, right, bottom;
        // One string for each target row, top first; the check indexes it up to targetHeight - 1,
        // so a case must list that many.
        std::vector<std::string> rows;
    } cases[] = {
        {"same size", 3, 2, 3, 2, 0, 0, 3, 2, {"0,0 1,0 2,0 ", "0,1 1,1 2,1 "}},
        {"mirrored left to right", 3, 2, 3, 2, 3, 0, 0, 2, {"2,0 1,0 0,0 ", "2,1 1,1 0,1 "}},
        {"upside down", 3, 2, 3, 2, 0, 2, 3, 0, {"0,1 1,1 2,1 ", "0,0 1,0 2,0 "}},
        {"both", 2, 2, 2, 2, 2, 2, 0, 0, {"1,1 0,1 ", "1,0 0,0 "}},
        {"doubled", 2, 1, 4, 2, 0, 0, 4, 2, {"0,0 0,0 1,0 1,0 ", "0,0 0,0 1,0 1,0 "}},
        {"8 columns into 3", 8, 1, 3, 1, 0, 0, 3, 1, {"1,0 4,0 6,0 "}},
        {"zero width", 3, 2, 3, 2, 1, 0, 1, 2, {"- - - ", "- - - "}},
        {"zero height", 3, 2, 3, 2, 0, 1, 3, 1, {"- - - ", "- - - "}},
        {"offset", 2, 1, 4, 1, 1, 0, 3, 1, {"- 0,0 1,0 - "}},
        {"clipped left and top", 4, 3, 2, 2, -2, -1, 2, 2, {"2,1 3,1 ", "2,2 3,2 "}},
        {"clipped right", 4, 1, 3, 1, 1, 0, 5, 1, {"- 0,0 1,0 "}},
        {"outside", 2, 2, 2, 2, 5, 0, 7, 2, {"- - ", "- - "}},
    };
    // A target column d takes source column (2 d + 1) * sourceWidth / (2 * width), rounded down.
    // For 8 columns into 3 that is 8 / 6, 24 / 6 and 40 / 6, so 1, 4 and 6. Clipping must not
    // shift this: with left = -2, target column 0 is d = 2.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage target = solidPicture(c.targetWidth, c.targetHeight, qRgb(255, 255, 255),
                                     QImage::Format_BGR888);
        stretchDraw(coordinates(c.sourceWidth, c.sourceHeight), target, c.left, c.top, c.right,
                    c.bottom);
        for (int y = 0; y < c.targetHeight; ++y)
            EXPECT_EQ(map(target, y), c.rows[y]) << "row " << y;
    }
}

TEST(StretchDraw, TurnedOverRectangleCoversTheColumnsBetweenItsEdges)
{
    // A 360-wide picture drawn into (182, 1, 178, 2): columns 178 to 181, mirrored, each the
    // source column under its centre.
    const QImage source = coordinates(360, 2).convertToFormat(QImage::Format_RGB32);
    QImage target = solidPicture(360, 3, qRgb(255, 255, 255), QImage::Format_BGR888);
    stretchDraw(source, target, 182, 1, 178, 2);
    for (int x = 0; x < 360; ++x) {
        const QRgb p = target.pixel(x, 1);
        if (x < 178 || x > 181) {
            EXPECT_EQ(p, qRgb(255, 255, 255)) << x;
        }
    }
    // One eighth of 360 is 45, so d = 0 gives 359 - 45 = 314 and d = 3 gives 359 - 315 = 44.
    const int expected[] = {314, 224, 134, 44}; // 359 - (2 d + 1) * 360 / 8
    for (int d = 0; d < 4; ++d) {
        const QRgb p = target.pixel(178 + d, 1);
        // The mask matches the wrapped red of coordinates(): column 314 reads back as 58.
        EXPECT_EQ(qRed(p), expected[d] & 0xff);
        EXPECT_EQ(qGreen(p), 1); // two source rows into one: the lower one is under its centre
    }
    EXPECT_EQ(map(target, 0),
              map(solidPicture(360, 3, qRgb(255, 255, 255), QImage::Format_BGR888), 0));
}

TEST(StretchDraw, WorksOnRowViewsOfStrips)
{
    QImage strip = coordinates(6, 1);
    QImage target = solidPicture(6, 2, qRgb(255, 255, 255), QImage::Format_BGR888);
    stretchDraw(imaging::rowView(strip), imaging::rowView(target), 0, 1, 3, 2);
    EXPECT_EQ(map(target, 0), "- - - - - - ");
    // Six columns into three give (2 d + 1) * 6 / 6, so 1, 3 and 5. The rectangle starts at row 1
    // and ends at column 3, and the rest stays white.
    EXPECT_EQ(map(target, 1), "1,0 3,0 5,0 - - - ");
}

TEST(StretchDraw, ColumnMappingBothWaysMatchesTheDivision)
{
    const struct
    {
        int sourceWidth;
        qint64 length;
        // first and count choose a stretch of the target columns, as clipping would; their sum
        // must not pass length.
        qint64 first;
        qint64 count;
    } cases[] = {
        {1, 1, 0, 1},     {1, 37, 0, 37},         {1920, 1410, 0, 1410}, {1920, 1410, 5, 1400},
        {45, 33, 0, 33},  {17, 15, 3, 12},        {23, 17, 0, 17},       {40, 80, 0, 80},
        {300, 31, 0, 31}, {7, 100000, 99990, 10}, {1000000, 3, 0, 3},    {65535, 65537, 0, 65537},
    };
    for (const auto &c : cases)
        for (const bool mirrored : {false, true}) {
            std::vector<int> expected;
            for (qint64 d = c.first; d < c.first + c.count; ++d) {
                // The 64-bit d keeps the product from overflowing: the last column of 65535 into
                // 65537 needs 131073 * 65535, more than 8 billion.
                const auto s = static_cast<int>((2 * d + 1) * c.sourceWidth / (2 * c.length));
                // Offsets advance by 3 for each source column. Mirroring counts from the right
                // edge, so with 7 columns, column 0 becomes 6 and its offset 18.
                expected.push_back(3 * (mirrored ? c.sourceWidth - 1 - s : s));
            }
            for (const imaging::SimdLevel level : simdtest::runnableLevels()) {
                std::vector<int> offsets(static_cast<std::size_t>(c.count));
                imaging::stretchKernelsFor(level).columnOffsets(offsets.data(), c.first, c.count,
                                                                c.sourceWidth, c.length, mirrored);
                EXPECT_EQ(offsets, expected)
                    << c.sourceWidth << " into " << c.length << " from " << c.first
                    << (mirrored ? " mirrored " : " ") << imaging::simdLevelName(level);
            }
        }
}
