/*
 * Builds small picture files in memory, writes them to a temporary folder and checks what
 * readPictureFile makes of them. Qt's own writers produce the ordinary pictures, while the byte
 * helpers assemble what needs closer control: an animated WebP, plain TIFFs, and PNG headers with
 * a false size but a right checksum. Good files must come back with the expected pixels; bad ones
 * go through expectRefused, which wants an error that names the path and, where one is given, the
 * reason.
 */
#include "imaging/error.h"
#include "imaging/picture_reader.h"
#include "tests/imaging/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using imaging::readPictureFile;
using testing::HasSubstr;

namespace {

QByteArray written(const QImage &picture, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // A failure is only recorded and the bytes are still returned, since gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    return bytes;
}

// 2 x 2: opaque red, half-transparent white, fully transparent green, opaque blue.
QImage alphaPicture()
{
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(255, 255, 255, 128));
    picture.setPixel(0, 1, qRgba(0, 255, 0, 0));
    picture.setPixel(1, 1, qRgba(0, 0, 255, 255));
    return picture;
}

QByteArray le(std::uint32_t value, int bytes)
{
    QByteArray out;
    // Lowest byte first: le(250, 3) gives fa 00 00. bytes may be at most 4, because the shift must
    // stay below 32.
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray riffChunk(const char *id, const QByteArray &payload)
{
    // The length counts the payload alone, without the eight bytes of id and length or the padding
    // byte that keeps chunks at even offsets.
    QByteArray chunk = QByteArray(id, 4) + le(std::uint32_t(payload.size()), 4) + payload;
    if (payload.size() % 2)
        chunk += '\0';
    return chunk;
}

// An animated WebP of the given lossless frames (each a still WebP from Qt's writer), every
// frame covering the whole canvas for `delay` milliseconds.
QByteArray animatedWebp(const std::vector<QImage> &frames, int delay)
{
    const QSize size = frames.front().size();
    QByteArray body("WEBP");
    // Sizes are stored less one in three bytes, so a width of 4 is written as 3; the flag 0x02
    // marks an animation. frames must not be empty, as the first one sets the canvas.
    body += riffChunk("VP8X",
                      le(0x02, 1) + le(0, 3) + le(size.width() - 1, 3) + le(size.height() - 1, 3));
    body += riffChunk("ANIM", le(0xFF000000u, 4) + le(0, 2));
    for (const QImage &frame : frames) {
        // Quality 100 makes Qt's WebP writer lossless, which lets a test ask for exact colours.
        const QByteArray still = written(frame, "webp", 100);
        const QByteArray bitstream = still.mid(12); // the VP8L chunk after the RIFF header
        // The first two fields are the frame's offset on the canvas. The closing flag 0x02 has the
        // frame replace what is there without blending.
        body += riffChunk("ANMF",
                          le(0, 3) + le(0, 3) + le(size.width() - 1, 3) + le(size.height() - 1, 3)
                              + le(delay, 3) + le(0x02, 1) + bitstream);
    }
    return QByteArray("RIFF") + le(std::uint32_t(body.size()), 4) + body;
}

// An uncompressed one-strip TIFF, every sample `value`.
QByteArray plainTiff(int width, int height, int bitsPerSample, int samples, int photometric,
                     int value)
{
    return buildTiff(
        {width, height, bitsPerSample, samples, photometric, -1, {std::uint32_t(value)}});
}

std::uint32_t crc32(const QByteArray &bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= std::uint8_t(byte);
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

QByteArray be32(std::uint32_t value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// The PNG with its header's size changed and the header's checksum made right again.
QByteArray withIhdrSize(QByteArray png, std::uint32_t width, std::uint32_t height)
{
    // The width starts after 8 bytes of signature, 4 of length and 4 of type. The checksum at
    // offset 29 covers type and data, 4 + 13 = 17 bytes from offset 12, so it must be computed
    // after the size is replaced.
    png.replace(16, 8, be32(width) + be32(height));
    png.replace(29, 4, be32(crc32(png.mid(12, 17))));
    return png;
}

QRgb pixelAt(const QImage &picture, int x, int y)
{
    return picture.pixel(x, y);
}

void expectRefused(const QString &path, const char *reason)
{
    try {
        readPictureFile(path);
        ADD_FAILURE() << "accepted " << path.toStdString();
    } catch (const pictoreel::Error &error) {
        EXPECT_THAT(error.what(), HasSubstr(path.toStdString()));
        // An empty reason is found in any text, so such a case checks only that the file is
        // refused and named.
        EXPECT_THAT(error.what(), HasSubstr(reason));
    }
}

} // namespace

TEST(QtPictureReader, TransparentPixelsLieOverBlack)
{
    TempFolder folder;
    for (const char *format : {"png", "webp", "tiff"}) {
        SCOPED_TRACE(format);
        const QString path = folder.file(QStringLiteral("alpha.") + QLatin1String(format));
        writeFile(path, written(alphaPicture(), format, 100));
        const auto pictures = readPictureFile(path);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].name, QStringLiteral("alpha.") + QLatin1String(format));
        const QImage &picture = pictures[0].picture;
        EXPECT_FALSE(picture.hasAlphaChannel());
        EXPECT_EQ(pixelAt(picture, 0, 0), qRgb(255, 0, 0));
        // Merely dropping the alpha would leave this pixel green.
        EXPECT_EQ(pixelAt(picture, 0, 1), qRgb(0, 0, 0));
        EXPECT_EQ(pixelAt(picture, 1, 1), qRgb(0, 0, 255));
        const QColor half = picture.pixelColor(1, 0);
        // White at alpha 128 over black is 255 * 128 / 255 = 128; one level of slack allows for
        // rounding on the way.
        EXPECT_NEAR(half.red(), 128, 1);
        EXPECT_EQ(half.red(), half.green());
        EXPECT_EQ(half.red(), half.blue());
    }
}

TEST(QtPictureReader, ReadsTifExtensionAndOpaqueTiff)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("grey.TIF"));
    writeFile(path, plainTiff(3, 2, 8, 3, 2, 200));
    const QImage picture = readPictureFile(path).at(0).picture;
    EXPECT_EQ(picture.size(), QSize(3, 2));
    EXPECT_EQ(pixelAt(picture, 2, 1), qRgb(200, 200, 200));
}

TEST(QtPictureReader, AnimatedWebpGivesOneEntryPerFrame)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("anim.webp"));
    writeFile(
        path,
        animatedWebp({solidPicture(4, 3, qRgb(255, 0, 0)), solidPicture(4, 3, qRgb(0, 255, 0)),
                      solidPicture(4, 3, qRgb(0, 0, 255))},
                     250));
    const auto pictures = readPictureFile(path);
    ASSERT_EQ(pictures.size(), 3u);
    // A different colour for each frame shows that the frames are kept apart and in order.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(pictures[k].name, QStringLiteral("anim.webp_%1").arg(k));
        EXPECT_EQ(pictures[k].picture.size(), QSize(4, 3));
        EXPECT_EQ(pixelAt(pictures[k].picture, 2, 1), colours[k]);
        EXPECT_EQ(pictures[k].delayMilliseconds, 250);
        EXPECT_TRUE(pictures[k].animationFrame);
    }
}

TEST(QtPictureReader, RefusesBadFilesNamingThem)
{
    TempFolder folder;
    const QImage photo = solidPicture(64, 48, qRgb(10, 20, 30));
    const QByteArray png = written(photo, "png");
    const QByteArray webp = written(photo, "webp", 80);
    // IHDR claims 64 x 480 (with a right checksum) while the data holds 64 x 48; and a
    // claim of 65536 x 65536 that must be refused before anything is allocated.
    const QByteArray tallPng = withIhdrSize(png, 64, 480);
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so a limit check on a 32-bit product
    // would let this size through.
    const QByteArray hugePng = withIhdrSize(png, 65536, 65536);
    // Headers that claim more pixels than any picture may have, on tiny data.
    QByteArray hugeTiff = plainTiff(2, 2, 8, 3, 2, 100);
    // The offsets depend on buildTiff's layout: an eight-byte header and a two-byte entry count
    // put the first entry at 10, its value 8 bytes further at 18, and the next entry's value 12
    // bytes later at 30.
    hugeTiff.replace(18, 4, le(60000, 4)); // ImageWidth
    hugeTiff.replace(30, 4, le(60000, 4)); // ImageLength
    QByteArray hugeWebp = animatedWebp({photo, photo}, 100);
    // Offset 24 is 12 bytes of RIFF header, 8 of chunk header and 4 of flags. 16384 * 16384 =
    // 268435456 is above the limit of 178956970.
    hugeWebp.replace(24, 6, le(16383, 3) + le(16383, 3)); // the VP8X canvas, less one
    QByteArray lyingWebp = webp;
    // The RIFF length now promises four times the bytes that are there.
    lyingWebp.replace(4, 4, le(std::uint32_t(webp.size() * 4), 4));
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"cut.png", png.left(png.size() / 2), "cut short"},
        {"tall.png", tallPng, ""},
        {"huge.png", hugePng,
         "the PNG picture of 65536x65536 pixels is too large: the limit is 178956970 pixels"},
        {"huge.tiff", hugeTiff, "the TIFF picture of 60000x60000 pixels is too large"},
        {"huge.webp", hugeWebp, "the WebP picture of 16384x16384 pixels is too large"},
        {"cut.webp", webp.left(webp.size() / 2), "cut short"},
        {"lying.webp", lyingWebp, "cut short"},
        {"deep.tiff", plainTiff(2, 2, 32, 3, 2, 0x8000), "32 bits per channel"},
        {"cmyk.tif", plainTiff(2, 2, 8, 4, 5, 100), "CMYK"},
        {"garbage.png", QByteArray(100, 'x'), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QLatin1String(c.name));
        writeFile(path, c.bytes);
        expectRefused(path, c.reason);
    }
}
