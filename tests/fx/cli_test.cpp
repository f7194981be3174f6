/*
 * Runs the built command line program as a separate process and checks its fx command from
 * outside: exit codes, error text and the pictures written. The fixture saves a patterned picture
 * as the input, and expected renders that picture in the test's own process, so the program must
 * match the library pixel for pixel. Bad arguments must end with exit code 2 and an unreadable
 * picture with 1. Each test has its own temporary folder.
 */
#include "fx/effect_render.h"
#include "fx/effect_table.h"
#include "imaging/random.h"
#include "tests/fx/pictures.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct CliResult
{
    int exitCode;
    QString errors;
};

// Puts "fx" before the arguments and waits up to 60 seconds. Only the exit code and standard error
// come back; standard output is not read.
CliResult runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli", QStringList {"fx"} + arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

class FxCommand : public testing::Test
{
protected:
    FxCommand()
        : picture(fxtest::patterned(23, 17))
        , input(folder.file("in.bmp"))
    {
        QImageWriter(input, "bmp").write(picture);
    }

    // Some effects draw from a generator shared by the whole process, which earlier renders have
    // moved on. Setting seed 0 before each render puts it where a freshly started program begins;
    // without that the noise would differ.
    QImage expected(int index, int s, int e)
    {
        imaging::processRandom().setSeed(0); // the program starts unseeded
        return fx::EffectRender(picture).render(index, s, e);
    }

    // Must stay above input, whose initialiser asks it for a path: members are initialised in the
    // order they are declared.
    TempFolder folder;
    const QImage picture;
    const QString input;
};

TEST_F(FxCommand, RendersWhatTheDialogShows)
{
    struct Case
    {
        QString effect;
        QStringList positions;
        int index;
        int s;
        int e;
    };
    // The first two rows name one effect by name and by number. Where an option is missing, s and
    // e hold the default the program must choose, such as 15 for the mosaic slider and 1 for the
    // extra value.
    const Case cases[] = {
        {"gaussian blur", {"--slider", "2"}, 3, 2, 1},
        {"3", {"--slider", "2"}, 3, 2, 1},
        {"filter red", {}, 24, 128, 1},
        {"filter xblue", {"--extra", "40", "--slider", "200"}, 29, 200, 40},
        {"color noise", {"--slider", "60"}, 5, 60, 1},
        {"mosaic", {}, 9, 15, 1},
    };
    for (const Case &c : cases) {
        const QString output = folder.file("out.png");
        const CliResult run
            = runCli(QStringList {c.effect} + c.positions + QStringList {input, output});
        // The cases share one output name, so going on after a failed run could compare the
        // previous case's picture.
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QImage written(output);
        // Comparing QImages also compares their pixel formats, and a PNG need not load as BGR888,
        // hence the conversion. PNG loses nothing, so the match can be exact.
        EXPECT_EQ(written.convertToFormat(QImage::Format_BGR888), expected(c.index, c.s, c.e))
            << c.effect.toStdString();
    }
}

TEST_F(FxCommand, WritesTwentyFourBitBmpAndJpeg)
{
    const QString bmp = folder.file("out.bmp");
    ASSERT_EQ(runCli({"posterize", "--slider", "4", input, bmp}).exitCode, 0);
    QFile file(bmp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(30);
    EXPECT_TRUE(header.startsWith("BM"));
    // Byte 28 of a BMP is the low byte of its bits per pixel: 14 bytes of file header, then 14
    // into the information header.
    EXPECT_EQ(static_cast<int>(header[28]), 24);
    EXPECT_EQ(QImage(bmp).convertToFormat(QImage::Format_BGR888), expected(51, 4, 1));

    const QString jpeg = folder.file("out.jpg");
    ASSERT_EQ(runCli({"brightness", input, jpeg}).exitCode, 0);
    const QImage decoded(jpeg);
    // JPEG is lossy, so only the size is compared.
    EXPECT_EQ(decoded.size(), picture.size());
}

TEST_F(FxCommand, ReadsTheFirstFrameOfAGif)
{
    const QString gif = folder.file("two.gif");
    // Needs ImageMagick's convert on the path; execute gives a non-zero result if it cannot start,
    // and the test fails here.
    ASSERT_EQ(QProcess::execute("convert", {"-size", "4x3", "xc:red", "xc:blue", gif}), 0);
    const QString output = folder.file("out.png");
    ASSERT_EQ(runCli({"posterize", gif, output}).exitCode, 0);
    const QImage written = QImage(output).convertToFormat(QImage::Format_BGR888);
    EXPECT_EQ(written.size(), QSize(4, 3));
    // Bgr puts blue first, so {0, 0, 255} is the red of the first frame; the second would give
    // {255, 0, 0}.
    EXPECT_EQ(fxtest::at(written, 3, 2), (fxtest::Bgr {0, 0, 255}));
}

// The help names every format the command reads, and it reads each of them.
TEST_F(FxCommand, HelpNamesEveryFormatItReads)
{
    // Started directly because the help goes to standard output, which runCli does not return.
    QProcess help;
    help.start(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli", {"fx", "--help"});
    ASSERT_TRUE(help.waitForFinished(60000));
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    EXPECT_TRUE(text.contains("GIF")) << text.toStdString(); // read in its own test above
    // Each name serves three times: as the word sought in the help, as the file's extension and as
    // the format Qt writes. A Qt without a writer for one of them stops the test at the assertion
    // below.
    for (const char *format : {"bmp", "jpeg", "png", "webp", "tiff"}) {
        SCOPED_TRACE(format);
        EXPECT_TRUE(text.contains(QLatin1String(format), Qt::CaseInsensitive))
            << text.toStdString();
        const QString path = folder.file(QStringLiteral("in.") + QLatin1String(format));
        ASSERT_TRUE(QImageWriter(path, format).write(picture));
        const CliResult run = runCli({"posterize", path, folder.file("out.bmp")});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }
}

TEST_F(FxCommand, RefusesBadArgumentsWithExitTwoAndWritesNothing)
{
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    const QString output = folder.file("out.png");
    // The numbers lie one step outside their ranges. Effect names are case-sensitive, and .tif is
    // refused for output although TIFF can be read.
    const Case cases[] = {
        {{"mosaic", "--slider", "31", input, output}, "range 2 to 30"},
        {{"mosaic", "--slider", "1", input, output}, "range 2 to 30"},
        {{"plasma", "--extra", "9", input, output}, "range 10 to 300"},
        {{"contrast", "--extra", "301", input, output}, "range 0 to 300"},
        {{"Contrast", input, output}, "unknown effect"},
        {{"53", input, output}, "unknown effect"},
        {{"contrast", input, folder.file("out.tif")}, ".bmp, .jpg or .png"},
    };
    for (const Case &c : cases) {
        const CliResult run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(FxCommand, AnUnreadablePictureFailsWithExitOne)
{
    const QString broken = folder.file("broken.bmp");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The two letters are a BMP's true signature, but the 13 bytes end before even the 14-byte
    // file header is complete.
    file.write("BM not really");
    // Closing writes out the buffered bytes, so the program finds them on disk.
    file.close();
    const QString output = folder.file("out.png");
    const CliResult run = runCli({"contrast", broken, output});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("broken.bmp")) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(output));
}

} // namespace
