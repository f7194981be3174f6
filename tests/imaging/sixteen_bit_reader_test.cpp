/*
 * Checks that pictures with 16-bit samples are rounded, not cut, to 8 bits and that transparency
 * ends up over black. Fixtures hold raw samples: buildPng turns one into a PNG through libpng and
 * buildTiff makes the TIFFs, then expectReadAs writes the bytes, reads them with readPictureFile
 * and compares the pixels with values worked out beforehand. The last test takes its PNG from
 * ImageMagick instead and uses ffmpeg's decoding as the reference.
 */
#include "imaging/picture_reader.h"
#include "tests/imaging/picture_files.h"
#include "tests/support/temp_folder.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

using imaging::readPictureFile;

namespace {

// Nothing derives one member from another, so they have to agree by hand: samples needs width *
// height * channels values, which is 3 * 2 * 3 = 18 for RGB at the default size. transparent is
// for the grey and RGB types, palette and paletteAlpha for the palette type.
struct PngFixture
{
    int colourType = PNG_COLOR_TYPE_RGB;
    int bits = 16;
    std::vector<std::uint16_t> samples; // row by row, channel by channel
    int width = 3;
    int height = 2;
    std::vector<std::uint16_t> transparent; // the tRNS colour (1 grey or 3 RGB values)
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
};

void appendToBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the QByteArray that buildPng registers. libpng hands the file over in pieces,
    // so each one is appended.
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

// Written with libpng's writer, so the reader is checked against the format itself.
QByteArray buildPng(const PngFixture &f)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point; the caller then gets an empty array
    // beside the recorded failure.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng could not write the fixture";
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendToBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(f.width), png_uint_32(f.height), f.bits, f.colourType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes the chunks that go
    // ahead of the pixels.
    if (!f.palette.empty())
        png_set_PLTE(png, info, f.palette.data(), int(f.palette.size()));
    png_color_16 colour {};
    if (!f.transparent.empty()) {
        colour.gray = colour.red = f.transparent[0];
        if (f.transparent.size() == 3) {
            colour.green = f.transparent[1];
            colour.blue = f.transparent[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (!f.paletteAlpha.empty())
        png_set_tRNS(png, info, f.paletteAlpha.data(), int(f.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // This counts samples, not pixels: 18 RGB samples over 2 rows give 9. png_write_row reads as
    // many bytes as the header implies, so samples must not hold fewer than the size and colour
    // type call for.
    const size_t perRow = f.samples.size() / size_t(f.height);
    std::vector<png_byte> row;
    // This gives 7 for an interlaced picture and 1 otherwise. Every pass is fed all the rows in
    // full, and libpng picks out the pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < f.height; ++y) {
            row.clear();
            for (size_t i = 0; i < perRow; ++i) {
                const std::uint16_t sample = f.samples[size_t(y) * perRow + i];
                // PNG stores the high byte first, so 25829, which is 0x64e5, becomes 64 e5. At 8
                // bits only the low byte is written.
                if (f.bits == 16)
                    row.push_back(png_byte(sample >> 8));
                row.push_back(png_byte(sample));
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

PngFixture sixteenBitPng(int colourType, std::vector<std::uint16_t> samples,
                         std::vector<std::uint16_t> transparent = {}, bool interlaced = false)
{
    PngFixture f;
    f.colourType = colourType;
    f.samples = std::move(samples);
    f.transparent = std::move(transparent);
    f.interlaced = interlaced;
    return f;
}

// An 8-bit palette whose entry 1 is transparent and entry 2 half so.
PngFixture paletteWithTransparency()
{
    PngFixture f;
    f.colourType = PNG_COLOR_TYPE_PALETTE;
    f.bits = 8;
    // The samples are palette indices here. Entry 1 is white at alpha 0 and must turn black; entry
    // 2 is red at alpha 128 and must come out as 128.
    f.samples = {0, 1, 2, 2, 1, 0};
    f.palette = {{200, 100, 50}, {255, 255, 255}, {255, 0, 0}};
    f.paletteAlpha = {255, 0, 128};
    return f;
}

// 16-bit samples whose nearest 8-bit level differs from the top byte: 129 -> 1,
// 25829 -> 101 (top bytes 0 and 100); 25828 -> 100 and 32768 -> 128 lie just on either side.
struct Case
{
    const char *name;
    PngFixture png;
    std::vector<QRgb> expected; // row by row
};

std::vector<Case> pngCases()
{
    // Going from 65535 to 255 divides by 257: 129 / 257 = 0.502 rounds to 1, while 25828 / 257 =
    // 100.498 stays at 100. The second row is the first one reversed, so swapped rows would show.
    const std::vector<std::uint16_t> rgb
        = {129,   25829, 65535, 1000, 2000, 3000, 32768, 0,     25828,
           32768, 0,     25828, 1000, 2000, 3000, 129,   25829, 65535};
    const std::vector<QRgb> rgbTruth = {qRgb(1, 101, 255), qRgb(0, 0, 0), qRgb(128, 0, 100),
                                        qRgb(128, 0, 100), qRgb(0, 0, 0), qRgb(1, 101, 255)};
    // Without tRNS the middle pixel keeps its colour, where rgbTruth has black: 1000, 2000 and
    // 3000 over 257 are 3.89, 7.78 and 11.67, which round to 4, 8 and 12.
    const std::vector<QRgb> rgbOpaque = {qRgb(1, 101, 255), qRgb(4, 8, 12), qRgb(128, 0, 100),
                                         qRgb(128, 0, 100), qRgb(4, 8, 12), qRgb(1, 101, 255)};
    const std::vector<std::uint16_t> grey = {129, 40000, 25829, 25828, 65535, 40000};
    const std::vector<QRgb> greyTruth
        = {qRgb(1, 1, 1),       qRgb(0, 0, 0),       qRgb(101, 101, 101),
           qRgb(100, 100, 100), qRgb(255, 255, 255), qRgb(0, 0, 0)};
    // Grey and alpha: 65535 at alpha 32768 is 127.502 over black, 129 at full alpha is 1.
    const std::vector<std::uint16_t> greyAlpha
        = {65535, 32768, 25829, 65535, 50000, 0, 129, 65535, 65535, 129, 0, 65535};
    // White at alpha 129 is 0.502 and rounds to 1; cutting the alpha to its top byte first would
    // give 0.
    const std::vector<QRgb> greyAlphaTruth
        = {qRgb(128, 128, 128), qRgb(101, 101, 101), qRgb(0, 0, 0),
           qRgb(1, 1, 1),       qRgb(1, 1, 1),       qRgb(0, 0, 0)};
    const std::vector<std::uint16_t> rgba
        = {65535, 0,   25829, 65535, 65535, 65535, 65535, 129,   40000, 30000, 20000, 0,
           129,   129, 129,   65535, 65535, 65535, 65535, 32768, 0,     0,     0,     0};
    const std::vector<QRgb> rgbaTruth = {qRgb(255, 0, 101), qRgb(1, 1, 1),       qRgb(0, 0, 0),
                                         qRgb(1, 1, 1),     qRgb(128, 128, 128), qRgb(0, 0, 0)};
    return {
        {"rgb with tRNS", sixteenBitPng(PNG_COLOR_TYPE_RGB, rgb, {1000, 2000, 3000}), rgbTruth},
        {"rgb with tRNS, interlaced",
         sixteenBitPng(PNG_COLOR_TYPE_RGB, rgb, {1000, 2000, 3000}, true), rgbTruth},
        {"rgb", sixteenBitPng(PNG_COLOR_TYPE_RGB, rgb), rgbOpaque},
        {"grey with tRNS", sixteenBitPng(PNG_COLOR_TYPE_GRAY, grey, {40000}), greyTruth},
        {"grey and alpha", sixteenBitPng(PNG_COLOR_TYPE_GRAY_ALPHA, greyAlpha), greyAlphaTruth},
        {"rgba", sixteenBitPng(PNG_COLOR_TYPE_RGB_ALPHA, rgba), rgbaTruth},
        {"palette with transparency",
         paletteWithTransparency(),
         {qRgb(200, 100, 50), qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(128, 0, 0), qRgb(0, 0, 0),
          qRgb(200, 100, 50)}},
    };
}

// Writes the file, reads it as the list would, and compares its pixels row by row.
void expectReadAs(const QString &path, const QByteArray &bytes, int width,
                  const std::vector<QRgb> &expected)
{
    writeFile(path, bytes);
    const auto pictures = readPictureFile(path);
    ASSERT_EQ(pictures.size(), 1u);
    const QImage &picture = pictures[0].picture;
    // The height follows from the number of expected colours. Stopping here on a mismatch keeps
    // the loop below inside the picture.
    ASSERT_EQ(picture.size(), QSize(width, int(expected.size()) / width));
    for (size_t i = 0; i < expected.size(); ++i) {
        const int x = int(i) % width, y = int(i) / width;
        // The names have the form #rrggbb, so alpha is not compared and a failure shows readable
        // colours.
        EXPECT_EQ(QColor(picture.pixel(x, y)).name(), QColor(expected[i]).name())
            << "at " << x << ", " << y;
    }
}

} // namespace

TEST(SixteenBitPictures, PngOfEveryColourTypeRoundsToEightBits)
{
    TempFolder folder;
    for (const Case &c : pngCases()) {
        SCOPED_TRACE(c.name);
        expectReadAs(folder.file(QStringLiteral("fixture.png")), buildPng(c.png), c.png.width,
                     c.expected);
    }
}

TEST(SixteenBitPictures, TiffOfEveryLayoutRoundsToEightBits)
{
    const struct
    {
        const char *name;
        // The sixth value is -1 for the layouts without alpha and 2 for unassociated alpha, whose
        // colours are stored unmultiplied: 65535 at alpha 32768 must come out as 128. In the RGB
        // case, 128 / 257 = 0.498 must round down to 0.
        TiffFixture tiff;
        std::vector<QRgb> expected;
    } cases[] = {
        {"rgb",
         {3, 1, 16, 3, 2, -1, {129, 25829, 65535, 32768, 0, 25828, 0, 65535, 128}},
         {qRgb(1, 101, 255), qRgb(128, 0, 100), qRgb(0, 255, 0)}},
        {"grey",
         {3, 1, 16, 1, 1, -1, {129, 25829, 65535}},
         {qRgb(1, 1, 1), qRgb(101, 101, 101), qRgb(255, 255, 255)}},
        {"rgba, unassociated alpha",
         {2, 1, 16, 4, 2, 2, {65535, 0, 25829, 65535, 65535, 65535, 65535, 32768}},
         {qRgb(255, 0, 101), qRgb(128, 128, 128)}},
    };
    TempFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectReadAs(folder.file(QStringLiteral("fixture.tif")), buildTiff(c.tiff), c.tiff.width,
                     c.expected);
    }
}

// A PNG as ImageMagick writes it (gAMA, cHRM, bKGD and tRNS beside the pixels), checked
// against ffmpeg's own decoding of the same file.
TEST(SixteenBitPictures, ImageMagickPngWithTransparentColourMatchesFfmpeg)
{
    TempFolder folder;
    const QString png = folder.file(QStringLiteral("magick.png"));
    const QString raw = folder.file(QStringLiteral("ffmpeg.rgb"));
    // A program that is missing or fails gives a result other than 0, so the test then fails and
    // is not skipped.
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("convert"),
                          {QStringLiteral("-size"), QStringLiteral("800x600"),
                           QStringLiteral("gradient:#102030-#f0e0d0"), QStringLiteral("-depth"),
                           QStringLiteral("16"), QStringLiteral("-transparent"),
                           QStringLiteral("#102030"), QStringLiteral("PNG48:") + png}),
        0);
    const QByteArray bytes = readFile(png);
    // Without this chunk the file would have no transparent colour to test.
    ASSERT_NE(bytes.indexOf("tRNS"), -1);
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), png,
                           QStringLiteral("-f"), QStringLiteral("rawvideo"),
                           QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), raw}),
        0);
    const QByteArray reference = readFile(raw);
    const QImage picture = readPictureFile(png).at(0).picture;
    ASSERT_EQ(picture.size(), QSize(800, 600));
    // rgb24 has three bytes per pixel and no row padding, which the offset (y * 800 + x) * 3 below
    // relies on.
    ASSERT_EQ(reference.size(), 800 * 600 * 3);
    int worst = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const QRgb ours = picture.pixel(x, y);
            const auto *theirs
                = reinterpret_cast<const std::uint8_t *>(reference.constData()) + (y * 800 + x) * 3;
            // ffmpeg leaves the transparent colour's pixels as they are; ours lie over black.
            if (y == 0 && qRed(ours) == 0 && qGreen(ours) == 0 && qBlue(ours) == 0)
                continue;
            worst
                = std::max({worst, std::abs(qRed(ours) - theirs[0]),
                            std::abs(qGreen(ours) - theirs[1]), std::abs(qBlue(ours) - theirs[2])});
        }
    EXPECT_LE(worst, 1);
    // The loop passes over black pixels in the top row, where the gradient starts with the
    // transparent colour, and would also accept that colour left unchanged as ffmpeg has it. Only
    // this line proves that it became black.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
}
