/*
 * Checks the picture reader against files whose correct pixels are known in advance: BMPs from the
 * fixture builder, a GIF animation encoded with giflib, and plain pictures saved by the project's
 * own writer. Each test writes its bytes into a temporary folder, reads them back by path and
 * compares names, sizes and pixels. The last test damages or mislabels the same kinds of bytes and
 * expects each file to be refused with an error that names it.
 */
#include "imaging/error.h"
#include "imaging/picture_reader.h"
#include "imaging/picture_writer.h"
#include "tests/imaging/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

extern "C" {
#include <gif_lib.h>
}

using imaging::readPictureFile;
using testing::HasSubstr;

namespace {

// Sets the alpha to opaque, so a picture compares equal to the qRgb constants whatever its format
// keeps in the fourth byte.
QRgb at(const QImage &picture, int x, int y)
{
    return picture.pixel(x, y) | 0xff000000u;
}

// The count check does not stop the test, so an empty result is turned into a null image instead
// of calling front() on it; the caller's size check then fails.
QImage readOne(const QString &path)
{
    const auto pictures = readPictureFile(path);
    EXPECT_EQ(pictures.size(), 1u);
    return pictures.empty() ? QImage() : pictures.front().picture;
}

// Expects readPictureFile to refuse the file with a message naming it.
void expectRefused(const QString &path)
{
    try {
        readPictureFile(path);
        ADD_FAILURE() << "accepted " << path.toStdString();
    } catch (const pictoreel::Error &error) {
        // Only this error type counts as a refusal; any other exception leaves the function and
        // fails the test.
        EXPECT_THAT(error.what(), HasSubstr(path.toStdString()));
    }
}

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
           white = qRgb(255, 255, 255), yellow = qRgb(255, 255, 0);

} // namespace

TEST(BmpReader, ReadsEveryDepthAndLayout)
{
    // Each fixture is 3 x 2: top row red, green, blue; bottom row white, red, yellow.
    const std::vector<std::uint32_t> palette = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0xffff00};
    // Indices into the palette: 3, 0, 4 are white, red, yellow. Bottom rows come first in the file
    // unless the height is negative, so the cases join bottom and top in either order.
    const QByteArray bottom8 = bmpRow({3, 0, 4}), top8 = bmpRow({0, 1, 2});
    // Two pixels share a byte, the left one in the high nibble: 0x30, 0x40 reads as 3, 0, 4 and an
    // unused nibble.
    const QByteArray bottom4 = bmpRow({0x30, 0x40}), top4 = bmpRow({0x01, 0x20});
    // Stored as blue, green, red, so the second pixel, 0, 0, 255, is red.
    const QByteArray bottom24 = bmpRow({255, 255, 255, 0, 0, 255, 0, 255, 255});
    const QByteArray top24 = bmpRow({0, 0, 255, 0, 255, 0, 255, 0, 0});
    // 16 bits 5-5-5: red 0x7c00, green 0x03e0, blue 0x001f, white 0x7fff, yellow 0x7fe0.
    const QByteArray bottom16 = bmpRow({0xff, 0x7f, 0x00, 0x7c, 0xe0, 0x7f});
    // Each pixel is a little-endian 16-bit number, so red, 0x7c00, is written as 0x00, 0x7c.
    const QByteArray top16 = bmpRow({0x00, 0x7c, 0xe0, 0x03, 0x1f, 0x00});
    // 16 bits 5-6-5 through bit fields.
    const QByteArray bottom565 = bmpRow({0xff, 0xff, 0x00, 0xf8, 0xe0, 0xff});
    const QByteArray top565 = bmpRow({0x00, 0xf8, 0xe0, 0x07, 0x1f, 0x00});
    // The fourth byte of each pixel is zero, and at() keeps it from affecting the comparison.
    const QByteArray bottom32 = bmpRow({255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 255, 0});
    const QByteArray top32 = bmpRow({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0});
    // RLE8: a run, then literal pixels; RLE4: runs of alternating nibbles.
    const QByteArray rle8 = QByteArray::fromHex("010301000104"
                                                "0000"
                                                "000300010200"
                                                "0001");
    // 02 30 is a run of two pixels alternating 3 and 0, and 01 40 is a single 4. 00 00 ends the
    // row. 00 03 announces three literal pixels, 0, 1, 2, packed in 01 20, and 00 01 ends the
    // bitmap. The RLE8 data has the same shape, with a padding byte after its three literals.
    const QByteArray rle4 = QByteArray::fromHex("02300140"
                                                "0000"
                                                "00030120"
                                                "0001");

    // Every case describes the same six pixels, so one set of expectations serves them all. The
    // initialisers follow the order of BmpFixture: width, height, bits, compression, header size,
    // palette, masks, pixels.
    const struct
    {
        const char *name;
        BmpFixture fixture;
    } cases[] = {
        {"8 bits", {3, 2, 8, 0, 40, palette, {}, bottom8 + top8}},
        {"8 bits top-down", {3, -2, 8, 0, 40, palette, {}, top8 + bottom8}},
        {"4 bits", {3, 2, 4, 0, 40, palette, {}, bottom4 + top4}},
        {"24 bits", {3, 2, 24, 0, 40, {}, {}, bottom24 + top24}},
        {"24 bits top-down", {3, -2, 24, 0, 40, {}, {}, top24 + bottom24}},
        {"16 bits", {3, 2, 16, 0, 40, {}, {}, bottom16 + top16}},
        {"16 bits 5-6-5", {3, 2, 16, 3, 40, {}, {0xf800, 0x07e0, 0x001f}, bottom565 + top565}},
        {"32 bits", {3, 2, 32, 0, 40, {}, {}, bottom32 + top32}},
        {"32 bits, version 5 header",
         {3, 2, 32, 3, 124, {}, {0xff0000, 0xff00, 0xff, 0}, bottom32 + top32}},
        {"RLE8", {3, 2, 8, 1, 40, palette, {}, rle8}},
        {"RLE4", {3, 2, 4, 2, 40, palette, {}, rle4}},
    };
    TempFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file("picture.bmp");
        writeFile(path, buildBmp(c.fixture));
        const QImage picture = readOne(path);
        // A wrong size ends the test here, before any pixel outside the picture is asked for.
        ASSERT_EQ(picture.size(), QSize(3, 2));
        EXPECT_EQ(at(picture, 0, 0), red);
        EXPECT_EQ(at(picture, 1, 0), green);
        EXPECT_EQ(at(picture, 2, 0), blue);
        EXPECT_EQ(at(picture, 0, 1), white);
        EXPECT_EQ(at(picture, 1, 1), red);
        EXPECT_EQ(at(picture, 2, 1), yellow);
    }
}

TEST(BmpReader, ReadsOneBitAndCoreHeaderPictures)
{
    TempFolder folder;
    // 10 x 1 at one bit: pattern 1011001110 on a black/white table.
    writeFile(folder.file("mono.bmp"),
              buildBmp({10, 1, 1, 0, 40, {0x000000, 0xffffff}, {}, bmpRow({0xb3, 0x80})}));
    const QImage mono = readOne(folder.file("mono.bmp"));
    // One-bit files are expected to stay one-bit and not be expanded to a deeper format.
    EXPECT_EQ(mono.format(), QImage::Format_Mono);
    // The leftmost pixel is the highest bit: 0xb3 gives 10110011, and the top two bits of 0x80
    // give the last 10.
    const char *expected = "1011001110";
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(at(mono, x, 0), expected[x] == '1' ? white : qRgb(0, 0, 0)) << x;

    // An old-style 12-byte header with three-byte table entries.
    BmpFixture core {2, 1, 8, 0, 12, {0xff0000, 0x0000ff}, {}, bmpRow({1, 0})};
    writeFile(folder.file("core.bmp"), buildBmp(core));
    const QImage old = readOne(folder.file("core.bmp"));
    // The stored indices are 1, 0 and the table is red, blue, so the colours come out swapped.
    // Reading the table with four-byte entries would get the second colour wrong.
    EXPECT_EQ(at(old, 0, 0), blue);
    EXPECT_EQ(at(old, 1, 0), red);
}

namespace {

// Saves one plain picture as a BMP and as a JPEG file under the given names.
void savePlainPicture(const TempFolder &folder, const QString &bmpName, const QString &jpegName)
{
    const QImage picture = solidPicture(4, 3, qRgb(255, 0, 0), QImage::Format_BGR888);
    imaging::saveAsBmp(picture, folder.file(bmpName));
    imaging::saveAsJpeg(picture, folder.file(jpegName));
}

} // namespace

// The mixed-case extensions must still select the right reader, and the reported name must keep
// the case of the file while dropping its folder.
TEST(PictureReader, NamesCarryTheFileNameOnlyAndExtensionsIgnoreCase)
{
    TempFolder folder;
    savePlainPicture(folder, "Shot.BMP", "photo.JPeG");
    for (const char *name : {"Shot.BMP", "photo.JPeG"}) {
        const auto pictures = readPictureFile(folder.file(name));
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].name, QString(name));
        EXPECT_EQ(pictures[0].picture.size(), QSize(4, 3));
    }
}

namespace {

// A 8 x 6 animation of four frames: a full red frame, a partial green frame with a
// transparent pixel that is then restored to the background (white), a blue corner that is
// restored to what was before it, and a partial frame with its own colour table.
QByteArray buildAnimation()
{
    QByteArray bytes;
    int error = 0;
    // giflib hands its output to the callback, which finds the byte array through UserData.
    // Returning the full length reports the write as successful.
    GifFileType *gif = EGifOpen(
        &bytes,
        [](GifFileType *g, const GifByteType *data, int length) {
            static_cast<QByteArray *>(g->UserData)
                ->append(reinterpret_cast<const char *>(data), length);
            return length;
        },
        &error);
    GifColorType globalColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    GifColorType localColours[2] = {{255, 255, 0}, {0, 0, 0}};
    // giflib accepts only colour tables whose size is a power of two, here 4 and 2. Both maps
    // belong to this function and are freed at the end.
    ColorMapObject *global = GifMakeMapObject(4, globalColours);
    ColorMapObject *local = GifMakeMapObject(2, localColours);
    // Graphics control blocks exist only in GIF89a, and the version has to be chosen before the
    // screen descriptor writes the file's header.
    EGifSetGifVersion(gif, true);
    // The 3 is the background index, white in the global table, which is the colour the second
    // frame's area is expected to be restored to.
    EGifPutScreenDesc(gif, 8, 6, 8, 3, global);

    // Writes one frame. The control block with disposal and transparency applies to the image that
    // follows it, so it must go out before the descriptor. A null map means the global table is
    // used.
    const auto frame = [&](int disposal, int transparent, int left, int top, int width, int height,
                           ColorMapObject *map, std::vector<GifPixelType> pixels) {
        GraphicsControlBlock control {disposal, false, 10, transparent};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        EGifPutImageDesc(gif, left, top, width, height, false, map);
        for (int y = 0; y < height; ++y)
            EGifPutLine(gif, pixels.data() + y * width, width);
    };
    frame(DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 0, 0, 8, 6, nullptr,
          std::vector<GifPixelType>(48, 0));
    // Covers columns 2 to 4 of rows 1 and 2. Its second pixel has the transparent index, so the
    // red of the first frame must show through at column 3, row 1.
    frame(DISPOSE_BACKGROUND, 2, 2, 1, 3, 2, nullptr, {1, 2, 1, 1, 1, 1});
    frame(DISPOSE_PREVIOUS, NO_TRANSPARENT_COLOR, 0, 0, 2, 2, nullptr, {2, 2, 2, 2});
    // Index 0 is yellow in the local table but red in the global one, so using the wrong table
    // shows up in the pixels.
    frame(DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, 6, 4, 2, 2, local, {0, 0, 0, 1});
    // Closing writes the end of the stream, so the bytes are complete only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return bytes;
}

// What each frame shows, one character per pixel: r g b w y k.
const char *const expectedFrames[4][6] = {
    {"rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr"},
    {"rrrrrrrr", "rrgrgrrr", "rrgggrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr"},
    {"bbrrrrrr", "bbwwwrrr", "rrwwwrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr"},
    {"rrrrrrrr", "rrwwwrrr", "rrwwwrrr", "rrrrrrrr", "rrrrrryy", "rrrrrryk"},
};

// Turns a letter of expectedFrames into its colour; black, 'k', is the default case.
QRgb colourOf(char c)
{
    switch (c) {
    case 'r':
        return red;
    case 'g':
        return green;
    case 'b':
        return blue;
    case 'w':
        return white;
    case 'y':
        return yellow;
    default:
        return qRgb(0, 0, 0);
    }
}

} // namespace

// Each frame is expected as the whole 8 x 6 canvas, even where the file stores just a 2 x 2 part.
// The third picture shows white where the second was disposed of, and the fourth has lost the blue
// corner. Names get the frame number appended, from anim.gif_0 to anim.gif_3.
TEST(GifReader, ComposesEveryFrameAtFullSizeWithDisposalAndTransparency)
{
    TempFolder folder;
    writeFile(folder.file("anim.gif"), buildAnimation());
    const auto frames = readPictureFile(folder.file("anim.gif"));
    ASSERT_EQ(frames.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(frames[k].name, QStringLiteral("anim.gif_%1").arg(k));
        ASSERT_EQ(frames[k].picture.size(), QSize(8, 6));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(at(frames[k].picture, x, y), colourOf(expectedFrames[k][y][x]))
                    << x << "," << y;
    }
}

TEST(PictureReader, RefusesBadFilesNamingThem)
{
    TempFolder folder;
    savePlainPicture(folder, "good.bmp", "good.jpg");
    // Intact bytes, which the cases below cut short or store under an extension that does not
    // match.
    const QByteArray jpeg = readFile(folder.file("good.jpg"));
    const QByteArray bmp = readFile(folder.file("good.bmp"));
    const QByteArray gif = buildAnimation();

    // The name decides which reader is tried, so valid bytes under the wrong extension must fail
    // as well. cutheader.bmp ends 6 bytes into the info header, cut-rle.bmp encodes two of its
    // four rows and has no end mark, and huge.bmp claims 100000 x 100000 pixels but stores 4
    // bytes.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty.jpg", {}},
        {"empty.gif", {}},
        {"empty.bmp", {}},
        {"cut.jpg", jpeg.left(jpeg.size() / 2)},
        {"cut.bmp", bmp.left(bmp.size() - 10)},
        {"cutheader.bmp", bmp.left(20)},
        {"cut.gif", gif.left(gif.size() - 12)},
        {"jpeg-inside.bmp", jpeg},
        {"bitmap-inside.jpg", bmp},
        {"bitmap-inside.gif", bmp},
        {"text.jpeg", "hello"},
        {"picture.png", bmp},
        {"noextension", bmp},
        {"cut-rle.bmp",
         buildBmp({4,
                   4,
                   8,
                   1,
                   40,
                   {0},
                   {},
                   QByteArray::fromHex("04000000"
                                       "0400")})},
        {"huge.bmp", buildBmp({100000, 100000, 24, 0, 40, {}, {}, bmpRow({1, 2, 3})})},
        {"zero-width.bmp", buildBmp({0, 1, 24, 0, 40, {}, {}, {}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(c.name);
        writeFile(path, c.bytes);
        expectRefused(path);
    }
    // This file was never written, so failing to open it must give the same kind of error.
    expectRefused(folder.file("missing.bmp"));
}
