/*
 * Checks that the orientation stored in a JPEG's EXIF block is found and that the picture is
 * turned upright. The helpers build both halves of the input: storedAs turns an upright scene the
 * way a camera would keep it, and exifBlock wraps a hand-made directory that withBlock inserts
 * into an encoded JPEG. One test goes through a file and the picture reader, one checks
 * turnUpright pixel by pixel without JPEG loss, and one feeds damaged blocks to the parser.
 */
#include "imaging/exif_orientation.h"
#include "imaging/jpeg_codec.h"
#include "imaging/picture_reader.h"
#include "tests/imaging/picture_files.h"
#include "tests/support/temp_folder.h"

#include <QTransform>
#include <gtest/gtest.h>

using imaging::jpegExifOrientation;

namespace {

// A multiple of the 8-pixel JPEG block, so each coded block holds one flat colour, even with
// chroma halved in both directions.
constexpr int block = 16;

// Three by two blocks of distinct flat colours: any turn or mirror moves a colour.
QImage uprightPicture()
{
    const QRgb colours[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                                {qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 255, 255)}};
    QImage picture(3 * block, 2 * block, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, colours[y / block][x / block]);
    return picture;
}

QImage turned(const QImage &picture, int degrees)
{
    // Positive angles turn clockwise, since y points down. The result is sized to fit, so a
    // quarter turn makes 48 x 32 into 32 x 48.
    return picture.transformed(QTransform().rotate(degrees));
}

// How a camera holding the scene stores it under each orientation, made with Qt's own
// transforms so the reader is checked against an independent turn.
QImage storedAs(const QImage &upright, int orientation)
{
    // Each case is the inverse of the turn a viewer has to apply. Orientation 6 asks the viewer
    // for 90 degrees clockwise, so the stored picture is the upright one turned 270. Orientations
    // 5 and 7 are mirrored across a diagonal: a quarter turn sends (x, y) to (h - 1 - y, x), and
    // the horizontal mirror then gives (y, x). Orientation 1 takes the default.
    switch (orientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return upright.mirrored(true, true);
    case 4:
        return upright.mirrored(false, true);
    case 5:
        return turned(upright, 90).mirrored(true, false);
    case 6:
        return turned(upright, 270);
    case 7:
        return turned(upright, 90).mirrored(false, true);
    case 8:
        return turned(upright, 90);
    default:
        return upright;
    }
}

// An APP1 EXIF block holding one directory with the given entries.
QByteArray exifBlock(const QByteArray &directory, bool bigEndian)
{
    // The 8-byte TIFF header holds the byte order mark, the number 42 and the offset of the first
    // directory, counted from the start of this header. Offset 8 means directly after it. The
    // explicit length keeps the zero bytes.
    QByteArray tiff
        = bigEndian ? QByteArray("MM\0*\0\0\0\x08", 8) : QByteArray("II*\0\x08\0\0\0", 8);
    tiff += directory;
    QByteArray block("Exif\0\0", 6);
    block += tiff;
    // The segment length counts its own two bytes but not the FF E1 marker. A 30-byte directory
    // gives 6 + 8 + 30 + 2 = 46. This field is big-endian whatever order the TIFF part uses.
    const int length = block.size() + 2;
    return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + block;
}

QByteArray u16(unsigned value, bool bigEndian)
{
    // The length 2 is passed on below because either byte may be zero and would otherwise end the
    // string.
    const char big[] = {char(value >> 8), char(value)}, little[] = {char(value), char(value >> 8)};
    return QByteArray(bigEndian ? big : little, 2);
}

QByteArray u32(std::uint32_t value, bool bigEndian)
{
    // Both the order of the halves and the order within each half must follow the flag: 8 is 00 00
    // 00 08 in big-endian and 08 00 00 00 in little-endian.
    return bigEndian ? u16(value >> 16, true) + u16(value & 0xFFFF, true)
                     : u16(value & 0xFFFF, false) + u16(value >> 16, false);
}

QByteArray orientationDirectory(unsigned orientation, bool bigEndian)
{
    // A second tag before the orientation, as cameras write them.
    return u16(2, bigEndian) + u16(0x010F, bigEndian) + u16(2, bigEndian) + u32(4, bigEndian)
        + QByteArray("Cam\0", 4) + u16(0x0112, bigEndian) + u16(3, bigEndian) + u32(1, bigEndian)
        + u16(orientation, bigEndian) + u16(0, bigEndian) + u32(0, bigEndian);
}

// The first two bytes are the start-of-image marker, which must stay in front; the block goes
// right behind it, ahead of the other segments.
QByteArray withBlock(const QByteArray &jpeg, const QByteArray &app1)
{
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

} // namespace

TEST(ExifOrientation, EveryOrientationComesBackUpright)
{
    const QImage upright = uprightPicture();
    TempFolder folder;
    for (const bool bigEndian : {true, false}) {
        // The second byte order reuses the file names of the first, so each file is written again
        // before it is read.
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation
                                            << (bigEndian ? " big-endian" : " little-endian"));
            const QByteArray jpeg
                = withBlock(imaging::encodeJpeg(storedAs(upright, orientation), 100),
                            exifBlock(orientationDirectory(orientation, bigEndian), bigEndian));
            // Checks the parser on its own, so a failure here can be told from one in the turning
            // below.
            EXPECT_EQ(jpegExifOrientation(jpeg), orientation);
            const QString path = folder.file(QStringLiteral("photo%1.jpg").arg(orientation));
            writeFile(path, jpeg);
            const QImage read = imaging::readPictureFile(path).at(0).picture;
            // Orientations 5 to 8 are stored as 32 x 48, so a matching size already shows that a
            // quarter turn took place. The sampling below needs it too.
            ASSERT_EQ(read.size(), upright.size());
            // Block centres, away from the JPEG's blur at colour edges.
            for (int by = 0; by < 2; ++by)
                for (int bx = 0; bx < 3; ++bx) {
                    const QColor got
                        = read.pixelColor(bx * block + block / 2, by * block + block / 2);
                    const QColor want
                        = upright.pixelColor(bx * block + block / 2, by * block + block / 2);
                    // JPEG is lossy even at quality 100, so a small difference is allowed; the
                    // scene's colours differ by 255 in at least one channel.
                    EXPECT_NEAR(got.red(), want.red(), 8) << bx << "," << by;
                    EXPECT_NEAR(got.green(), want.green(), 8) << bx << "," << by;
                    EXPECT_NEAR(got.blue(), want.blue(), 8) << bx << "," << by;
                }
        }
    }
}

TEST(ExifOrientation, TurnsEveryPixelExactly)
{
    // Unequal, odd sides expose swapped width and height. A row has 15 bytes of colour in a
    // 16-byte line, so code that ignores the line padding fails. Each pixel's colour is unique.
    QImage upright(5, 3, QImage::Format_BGR888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            upright.setPixel(x, y, qRgb(x * 40, y * 80, 7));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // The expected picture is made in RGB32 and only then brought to the format turnUpright is
        // given, so equality with the upright picture covers both pixels and format.
        const QImage stored = storedAs(upright.convertToFormat(QImage::Format_RGB32), orientation)
                                  .convertToFormat(QImage::Format_BGR888);
        EXPECT_EQ(imaging::turnUpright(stored, orientation), upright) << orientation;
    }
}

TEST(ExifOrientation, BadBlocksLeaveThePictureAsStored)
{
    const QByteArray jpeg = imaging::encodeJpeg(uprightPicture(), 90);
    const QByteArray good = exifBlock(orientationDirectory(6, true), true);
    QByteArray wrongType = good;
    // The offset skips marker, length and "Exif" (10), the TIFF header (8), the entry count (2)
    // and the first entry (12), then reaches the low byte of the second entry's big-endian type.
    wrongType[10 + 8 + 2 + 12 + 3] = 4; // LONG instead of SHORT
    // Each entry must yield 1, the value for "as stored". The self-pointing directory gives offset
    // 8, its own position, both as a sub-directory and as the next directory, so a reader
    // following either without a limit would not end.
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"no block", jpeg},
        {"value 9", withBlock(jpeg, exifBlock(orientationDirectory(9, true), true))},
        {"value 0", withBlock(jpeg, exifBlock(orientationDirectory(0, true), true))},
        {"wrong type", withBlock(jpeg, wrongType)},
        {"directory past the block",
         withBlock(jpeg,
                   exifBlock(QByteArray(), true)
                       .replace(QByteArray("\0\0\0\x08", 4), QByteArray("\x7f\0\0\0", 4)))},
        {"65535 entries, two present",
         withBlock(jpeg,
                   exifBlock(u16(0xFFFF, true) + orientationDirectory(6, true).mid(2, 12), true))},
        {"directory pointing at itself",
         withBlock(jpeg,
                   exifBlock(u16(1, true) + u16(0x8769, true) + u16(4, true) + u32(1, true)
                                 + u32(8, true) + u32(8, true),
                             true))},
        {"block longer than the file", QByteArray("\xFF\xD8", 2) + good.left(30)},
        {"block length below 2", QByteArray("\xFF\xD8\xFF\xE1\x00\x01", 6)},
        {"only fill bytes", QByteArray("\xFF\xD8\xFF\xFF\xFF\xFF", 6)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jpegExifOrientation(c.file), 1) << c.name;
    // The same block that is refused when cut is accepted whole, even without picture data after
    // it, so the refusals above come from the damage.
    EXPECT_EQ(jpegExifOrientation(QByteArray("\xFF\xD8", 2) + good), 6);

    // Every cut of a file with a block: never a read outside it.
    const QByteArray file = withBlock(jpeg, good);
    for (qsizetype length = 0; length < 2 + good.size() + 4; ++length) {
        // Only 1 (not found) or 6 (found) may come out. Any other number would mean that a partly
        // read value was returned.
        const int orientation = jpegExifOrientation(file.left(length));
        EXPECT_TRUE(orientation == 1 || orientation == 6) << length;
    }
}
