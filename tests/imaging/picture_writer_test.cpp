/*
 * Saves small generated pictures as BMP, JPEG, GIF and PNG in a temporary folder, then checks each
 * result in two ways: by header bytes at fixed offsets, and by decoding the file and comparing
 * pixels. testPicture supplies the input. Lossless formats must match exactly, while lossy ones
 * are held to limits on the average and the worst channel error. The last test calls the savers
 * through one function pointer type to check that they fail alike.
 */
#include "imaging/error.h"
#include "imaging/jpeg_codec.h"
#include "imaging/picture_reader.h"
#include "imaging/picture_writer.h"
#include "imaging/png_codec.h"
#include "tests/imaging/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

extern "C" {
#include <gif_lib.h>
}

namespace {

// Smooth colours with a few hard edges: what photographs and drawings both have.
QImage testPicture(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // The fill below writes each row as 32-bit pixels, so gradientPicture has to return a 32-bit
    // format and the conversion has to come last. width / 4 rounds down: a width of 5 gets one red
    // column.
    QImage picture = gradientPicture(width, height);
    for (int y = 0; y < height; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)), width / 4, qRgb(200, 30, 40));
    return picture.convertToFormat(format);
}

double meanChannelDifference(const QImage &a, const QImage &b)
{
    // Both pictures are read at a's coordinates, so b must be at least as large, and a must not be
    // empty or the division has a zero below it.
    long total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    return double(total) / (3.0 * a.width() * a.height());
}

int largestChannelDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

std::uint32_t le32(const QByteArray &bytes, int at)
{
    // Unsigned bytes keep values from 128 up from turning negative, and the top byte is widened
    // before its shift because 128 << 24 does not fit a signed int. The caller must make sure that
    // at + 3 lies inside the array.
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData()) + at;
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

TEST(BmpWriter, WritesEveryPictureAt24Bits)
{
    TempFolder folder;
    const QImage::Format formats[] = {QImage::Format_BGR888, QImage::Format_RGB32,
                                      QImage::Format_Mono, QImage::Format_Indexed8};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(format);
        const QImage picture = testPicture(5, 3, format);
        const QString path = folder.file("out.bmp");
        imaging::saveAsBmp(picture, path);
        const QByteArray bytes = readFile(path);
        ASSERT_EQ(bytes.size(), 54 + 16 * 3); // rows of 15 bytes padded to 16
        EXPECT_EQ(bytes.left(2), "BM");
        EXPECT_EQ(le32(bytes, 2), 102u); // file size
        EXPECT_EQ(le32(bytes, 10), 54u); // pixel data offset
        EXPECT_EQ(le32(bytes, 18), 5u); // width
        EXPECT_EQ(le32(bytes, 22), 3u); // height, bottom-up
        EXPECT_EQ(bytes[28], 24); // bits per pixel
        EXPECT_EQ(le32(bytes, 30), 0u); // uncompressed
        // The last row of the picture comes first.
        const QRgb bottomLeft = picture.pixel(0, 2);
        // Pixels are stored blue, green, red, so red sits two bytes after blue.
        EXPECT_EQ(std::uint8_t(bytes[54]), qBlue(bottomLeft));
        EXPECT_EQ(std::uint8_t(bytes[56]), qRed(bottomLeft));
        // The reference is the picture after its conversion, so colours lost on the way to Mono or
        // Indexed8 do not count against the saver.
        EXPECT_EQ(largestChannelDifference(imaging::readPictureFile(path)[0].picture, picture), 0);
    }
}

TEST(JpegWriter, WritesBaselineColourAtQuality90)
{
    TempFolder folder;
    const QImage picture = testPicture(64, 48);
    imaging::saveAsJpeg(picture, folder.file("out.jpg"));
    const QByteArray bytes = readFile(folder.file("out.jpg"));
    const qsizetype frame = bytes.indexOf(QByteArray::fromHex("ffc0"));
    ASSERT_GE(frame, 0) << "no baseline frame header";
    EXPECT_LT(bytes.indexOf(QByteArray::fromHex("ffc2")), 0) << "progressive";
    // After the marker come two bytes of length, one of precision and four of size, so the
    // component count is at 2 + 2 + 1 + 4 = 9.
    EXPECT_EQ(bytes[frame + 9], 3) << "components";
    // Quality 90 scales the standard luminance table by 20 %: its first entry 16 becomes 3.
    const qsizetype table = bytes.indexOf(QByteArray::fromHex("ffdb"));
    ASSERT_GE(table, 0);
    // Marker, length and one byte for the table's precision and number fill five bytes, so the
    // first entry is at offset 5; 16 * 20 / 100 = 3.2 rounds to 3.
    EXPECT_EQ(bytes[table + 5], 3);
    const QImage back = imaging::readPictureFile(folder.file("out.jpg"))[0].picture;
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_LE(meanChannelDifference(back, picture), 2.0);
    // Columns 2 to 9 lie inside the flat red band, which is 64 / 4 = 16 columns wide, so no hard
    // edge disturbs them and even the worst pixel can be held to 4.
    EXPECT_LE(largestChannelDifference(back.copy(2, 2, 8, 40), picture.copy(2, 2, 8, 40)), 4);
}

TEST(GifWriter, QuantisesThroughJpegToAtMost236Colours)
{
    TempFolder folder;
    const QImage picture = testPicture(80, 60);
    imaging::saveAsGif(picture, folder.file("out.gif"));
    const QByteArray bytes = readFile(folder.file("out.gif"));
    ASSERT_EQ(bytes.left(3), "GIF");

    const auto frames = imaging::readPictureFile(folder.file("out.gif"));
    ASSERT_EQ(frames.size(), 1u);
    const QImage back = frames[0].picture;
    ASSERT_EQ(back.size(), picture.size());
    std::set<QRgb> colours;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            colours.insert(back.pixel(x, y));
    EXPECT_LE(colours.size(), 236u);
    // The lower bound catches a collapsed palette, which the upper bound alone would accept.
    EXPECT_GT(colours.size(), 16u);
    // Its pixels are those of the quality 90 JPEG decoded with the quantiser.
    const QImage expected = imaging::decodeJpegQuantized(imaging::encodeJpeg(picture, 90), 236);
    EXPECT_EQ(largestChannelDifference(back, expected), 0);
    EXPECT_LE(meanChannelDifference(back, picture), 6.0);
}

// Lossless at 8 bits per colour from every picture format the savers are handed, at an odd
// width whose rows are not a whole number of words; alpha is dropped.
TEST(PngWriter, KeepsEveryPixelOfEveryFormat)
{
    TempFolder folder;
    const QImage::Format formats[]
        = {QImage::Format_BGR888, QImage::Format_RGB888,     QImage::Format_RGB32,
           QImage::Format_ARGB32, QImage::Format_Grayscale8, QImage::Format_Indexed8};
    for (const QImage::Format format : formats) {
        const QImage picture = testPicture(37, 23, format);
        const QString path = folder.file(QStringLiteral("p%1.png").arg(int(format)));
        imaging::saveAsPng(picture, path);
        const QByteArray bytes = readFile(path);
        ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n")) << format;
        // Signature 8, chunk length 4, chunk type 4, width 4 and height 4 put the bit depth at
        // offset 24, with the colour type after it. Grey and indexed pictures are expected as RGB
        // too.
        EXPECT_EQ(bytes[24], 8) << "bits per sample, format " << format;
        EXPECT_EQ(bytes[25], 2) << "RGB colour type, format " << format;
        QImage read;
        ASSERT_TRUE(read.load(path)) << format;
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32),
                  picture.convertToFormat(QImage::Format_RGB32))
            << format;
    }
}

// Deflated whole or streamed row by row, the rows come back the same, with a chunk per
// mebibyte of a picture whose deflated rows need several.
TEST(PngWriter, BothWaysOfDeflatingKeepEveryPixel)
{
    const QImage small = testPicture(37, 23, QImage::Format_BGR888);
    // Noise deflates badly: over a mebibyte of IDAT.
    QImage noise(700, 600, QImage::Format_RGB888);
    // A fixed seed gives the same noise on every run. The top byte is used because the low bits of
    // such a generator repeat quickly. The rows hold 700 * 600 * 3 = 1260000 bytes, above the
    // 1048576 of a mebibyte.
    std::uint32_t state = 1;
    for (int y = 0; y < noise.height(); ++y)
        for (uchar *at = noise.scanLine(y), *end = at + 3 * noise.width(); at < end; ++at)
            *at = uchar((state = state * 1664525u + 1013904223u) >> 24);
    for (const QImage &picture : {small, noise})
        for (const std::size_t limit : {imaging::largestWholePngRows, std::size_t(0)}) {
            const QByteArray bytes = imaging::encodePng(picture, limit);
            const QImage read = QImage::fromData(bytes, "PNG");
            EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32),
                      picture.convertToFormat(QImage::Format_RGB32))
                << picture.width() << " limit " << limit;
            if (picture.width() == noise.width()) {
                EXPECT_GE(bytes.count("IDAT"), 2) << "limit " << limit;
            }
        }
}

TEST(PictureWriters, FailuresGiveTheSavingMessageAndLeaveNoFile)
{
    TempFolder folder;
    writeFile(folder.file("plain-file"), "x");
    // One path lacks its parent folder and the other has an ordinary file where the folder should
    // be, so neither can be created.
    const QString paths[]
        = {folder.file("missing-folder/a_.bmp"), folder.file("plain-file/a_.bmp")};
    using Writer = void (*)(const QImage &, const QString &);
    const Writer writers[]
        = {imaging::saveAsBmp, imaging::saveAsJpeg, imaging::saveAsGif, imaging::saveAsPng};
    for (const QString &path : paths)
        for (const Writer write : writers) {
            try {
                write(testPicture(8, 8), path);
                ADD_FAILURE() << "wrote " << path.toStdString();
            } catch (const pictoreel::Error &error) {
                // The text is compared letter for letter, so it has to change together with the
                // savers' message. An exception of another type is not caught here and fails the
                // test.
                EXPECT_STREQ(error.what(), "An error occured during the saving process.");
            }
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    EXPECT_EQ(readFile(folder.file("plain-file")), "x");
}
