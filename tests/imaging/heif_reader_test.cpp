/*
 * Writes HEIC and AVIF files into a temporary folder and reads them back through readPictureFile
 * and pictureCountOf. Pictures with marked areas show whether the recorded orientation was
 * applied, and plain coloured ones show that several pictures in a file keep their order. Damaged
 * or mislabelled files test the other side: contents decide how a file is read, and a refusal must
 * name the file. Colours are compared with a tolerance because the coding is lossy.
 */
#include "imaging/error.h"
#include "imaging/jpeg_codec.h"
#include "imaging/picture_reader.h"
#include "tests/imaging/photo_files.h"
#include "tests/imaging/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using imaging::readPictureFile;
using testing::HasSubstr;

namespace {

// Left half red, right half blue, a green band along the top: every turn shows.
QImage marked(int width, int height)
{
    // The band is tested first and so covers the top of both halves: at 64 x 48, rows 0 to 11 are
    // green, and below them columns 0 to 31 are red and the others blue.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             y < height / 4      ? qRgb(0, 200, 0)
                                 : x < width / 2 ? qRgb(220, 0, 0)
                                                 : qRgb(0, 0, 220));
    return picture;
}

// Lossy coding moves colours a little; the marks are far apart.
void expectNear(QRgb actual, QRgb expected)
{
    // A tolerance of 24 cannot confuse the marks, which differ by at least 200 in some channel.
    EXPECT_NEAR(qRed(actual), qRed(expected), 24) << std::hex << actual << " " << expected;
    EXPECT_NEAR(qGreen(actual), qGreen(expected), 24) << std::hex << actual << " " << expected;
    EXPECT_NEAR(qBlue(actual), qBlue(expected), 24) << std::hex << actual << " " << expected;
}

std::string refusal(const QString &path)
{
    // Only pictoreel::Error counts as a refusal; another exception leaves this function and fails
    // the test. The text returned for a successful read contains no quoted path, so the caller's
    // check fails on it.
    try {
        readPictureFile(path);
    } catch (const pictoreel::Error &error) {
        return error.what();
    }
    return "accepted";
}

// GoogleTest builds a new fixture for each test, so each one has its own folder member.
class HeifReader : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        writeFile(folder.file(name), bytes);
        return folder.file(name);
    }
    TempFolder folder;
};

} // namespace

TEST_F(HeifReader, ReadsHeicAndAvifUprightByTheirOrientation)
{
    // A quarter turn clockwise takes stored (x, y) to (47 - y, x) for a 64 x 48 picture: the
    // band's rows 0 to 11 become columns 47 to 36, and the red columns 0 to 31 become rows 0 to
    // 31. A half turn takes (x, y) to (63 - x, 47 - y), which puts the band at the bottom and red
    // on the right.
    struct Row
    {
        const char *name;
        HeifCodec codec;
        int orientation;
        QSize size; // as read
        // Upright: where the top band and the red half went.
        QPoint band, red, blueAt;
    };
    const Row rows[] = {
        {"plain.heic", HeifCodec::Hevc, 1, {64, 48}, {32, 2}, {4, 40}, {60, 40}},
        {"plain.avif", HeifCodec::Av1, 1, {64, 48}, {32, 2}, {4, 40}, {60, 40}},
        // Turned a quarter clockwise: the top band is now on the right, red on top.
        {"turned.heic", HeifCodec::Hevc, 6, {48, 64}, {46, 32}, {10, 4}, {10, 60}},
        {"halfround.avif", HeifCodec::Av1, 3, {64, 48}, {32, 45}, {60, 8}, {4, 8}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path
            = write(row.name, encodeHeif({{marked(64, 48), row.orientation, {}}}, row.codec));
        const auto pictures = readPictureFile(path);
        // Fatal, because the lines after it index the first picture.
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].name, QString::fromLatin1(row.name));
        EXPECT_FALSE(pictures[0].animationFrame);
        const QImage &picture = pictures[0].picture;
        // Width and height trade places for orientation 6. The sample points are meant for this
        // size, so a wrong size ends the test before they are used.
        ASSERT_EQ(picture.size(), row.size);
        expectNear(picture.pixel(row.band), qRgb(0, 200, 0));
        expectNear(picture.pixel(row.red), qRgb(220, 0, 0));
        expectNear(picture.pixel(row.blueAt), qRgb(0, 0, 220));
    }
}

TEST_F(HeifReader, EveryPictureOfAFileIsAnEntryOfItsOwn)
{
    // A different main channel in each picture makes a swapped order visible.
    const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200)};
    std::vector<HeifPictureToWrite> pictures;
    for (const QRgb colour : colours)
        pictures.push_back({solidPicture(32, 24, colour), 1, {}});
    const QString path = write("burst.heic", encodeHeif(pictures, HeifCodec::Hevc));
    // Counted from the file's boxes, as a list of thousands of photos is made.
    EXPECT_EQ(imaging::pictureCountOf(path), 3);
    const auto read = readPictureFile(path);
    ASSERT_EQ(read.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // With several pictures, each name gets a suffix counted from 0, such as burst.heic_0; a
        // file with a single picture keeps its plain name, as the test above expects.
        EXPECT_EQ(read[std::size_t(k)].name, QStringLiteral("burst.heic_%1").arg(k));
        EXPECT_EQ(read[std::size_t(k)].picture.size(), QSize(32, 24));
        expectNear(read[std::size_t(k)].picture.pixel(16, 12), colours[k]);
    }
}

TEST_F(HeifReader, APictureOfAnotherKindNamedHeicIsReadAsWhatItHolds)
{
    const QImage picture = marked(40, 30);
    const QString path = write("really a jpeg.HEIC", imaging::encodeJpeg(picture, 95));
    EXPECT_EQ(imaging::pictureCountOf(path), 1);
    const auto read = readPictureFile(path);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].picture.size(), QSize(40, 30));
    // In a 40 x 30 picture the band ends at row 30 / 4 = 7 and red fills columns 0 to 19, so (5,
    // 25) is red.
    expectNear(read[0].picture.pixel(5, 25), qRgb(220, 0, 0));
}

TEST_F(HeifReader, BadFilesAreRefusedWithTheirName)
{
    const QByteArray good = encodeHeif({{marked(64, 48), 1, {}}}, HeifCodec::Hevc);
    // Every declared size (the ispe boxes) raised far beyond the picture limit.
    QByteArray huge = good;
    int sizes = 0;
    // The search finds the box's type field. Four bytes of version and flags follow it, then width
    // at + 8 and height at + 12, both big-endian: 0xEA60 is 234 * 256 + 96. Each replacement has
    // the length of what it replaces, so the box sizes and offsets in the file still hold.
    for (qsizetype ispe = huge.indexOf("ispe"); ispe > 0; ispe = huge.indexOf("ispe", ispe + 4)) {
        for (const qsizetype at : {ispe + 8, ispe + 12}) {
            const char side[] = {0, 0, char(0xEA), 0x60}; // 60000
            huge.replace(at, 4, side, 4);
        }
        ++sizes;
    }
    // If no box had been changed, huge would equal the good file and be read without an error.
    ASSERT_GT(sizes, 0);
    struct Row
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    };
    const Row rows[] = {
        {"cut.heic", good.left(good.size() * 2 / 3), ""},
        {"header only.heic", good.left(40), ""},
        {"huge.heic", huge, "too large"},
        {"text.avif", QByteArray("these are not pixels at all\n"), "no picture of a known kind"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = write(row.name, row.bytes);
        const std::string message = refusal(path);
        // The message must contain the full path in double quotes, not just the file name.
        EXPECT_THAT(message, HasSubstr("\"" + path.toStdString() + "\""));
        EXPECT_THAT(message, HasSubstr(row.reason));
        // Counting them is refused as well, or finds the one picture that reading refuses.
        try {
            EXPECT_LE(imaging::pictureCountOf(path), 1);
        } catch (const pictoreel::Error &error) {
            EXPECT_THAT(error.what(), HasSubstr("\"" + path.toStdString() + "\""));
        }
    }
}
