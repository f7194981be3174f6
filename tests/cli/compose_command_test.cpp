#include "tests/cli/run_cli.h"
#include "tests/compose/avi_oracle.h"
#include "tests/compose/pictures.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QProcess>
#include <gif_lib.h>
#include <gtest/gtest.h>

namespace {

// A GIF file of full-size frames, one solid colour each, on one global colour map.
bool writeSolidGif(const QString &path, int width, int height, const std::vector<QRgb> &colours)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return false;
    std::vector<GifColorType> entries(4);
    for (size_t i = 0; i < colours.size() && i < entries.size(); ++i)
        entries[i] = {GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
                      GifByteType(qBlue(colours[i]))};
    ColorMapObject *map = GifMakeMapObject(4, entries.data());
    bool written = EGifPutScreenDesc(gif, width, height, 2, 0, map) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (size_t frame = 0; written && frame < colours.size(); ++frame) {
        written = EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        std::fill(row.begin(), row.end(), GifPixelType(frame));
        for (int y = 0; written && y < height; ++y)
            written = EGifPutLine(gif, row.data(), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && written;
}

class ComposeCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(solidPicture(10, 8, qRgb(255, 0, 0)).save(file("red.bmp")));
        ASSERT_TRUE(quadrantPicture(6, 4).save(file("quad.bmp")));
    }

    QString file(const char *name) const { return folder.file(QString::fromLatin1(name)); }

    TempFolder folder;
};

} // namespace

TEST_F(ComposeCommandTest, WritesExactlyAtTheOutputWithTheLastPicturesSize)
{
    const QString output = file("out.video");

    const CliResult result
        = runCli({"compose", "-o", output, file("red.bmp") + ":2", file("quad.bmp")});

    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.isEmpty()) << "no progress bar when stderr is no terminal";
    EXPECT_FALSE(QFile::exists(output + ".avi"));
    const std::vector<ProbedStream> probed = probeStreams(output);
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].codecName, "rawvideo");
    EXPECT_EQ(probed[0].frameRate, "500/21");
    const std::vector<QImage> frames = decodeFrames(output, 6, 4);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(largestDifference(frames[0], solidPicture(6, 4, qRgb(255, 0, 0))), 0);
    EXPECT_EQ(largestDifference(frames[1], frames[0]), 0);
    EXPECT_EQ(largestDifference(frames[2], quadrantPicture(6, 4)), 0);
    const std::vector<StoredStream> stored = readStoredStreams(output);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].dwScale, 42u);
}

TEST_F(ComposeCommandTest, EveryGifFrameIsAPictureWithTheCount)
{
    ASSERT_TRUE(writeSolidGif(file("anim.gif"), 5, 3,
                              {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)}));
    const QString output = file("anim.avi");

    const CliResult result = runCli({"compose", "--quiet", "-o", output, file("anim.gif") + ":2"});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const std::vector<QImage> frames = decodeFrames(output, 5, 3);
    ASSERT_EQ(frames.size(), 6u);
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(largestDifference(frames[i], solidPicture(5, 3, expected[i / 2])), 0) << i;
}

TEST_F(ComposeCommandTest, OptionsSetTheRunAndTheCompression)
{
    const QString output = file("options.avi");

    const CliResult result = runCli({"compose",
                                     "--fps",
                                     "25",
                                     "--size",
                                     "16x12",
                                     "--bits",
                                     "8",
                                     "--no-stretch",
                                     "--repeat",
                                     "2",
                                     "--codec",
                                     "mjpeg",
                                     "--quality",
                                     "90",
                                     "--keyframes",
                                     "5",
                                     "--datarate",
                                     "500",
                                     "-o",
                                     output,
                                     file("quad.bmp") + ":7",
                                     file("red.bmp")});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const std::vector<ProbedStream> probed = probeStreams(output);
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].codecName, "mjpeg");
    EXPECT_EQ(probed[0].width, 16);
    EXPECT_EQ(probed[0].height, 12);
    EXPECT_EQ(probed[0].frameRate, "25/1");
    const std::vector<QImage> frames = decodeFrames(output, 16, 12);
    ASSERT_EQ(frames.size(), 4u);
    // Unscaled at the top-left on the picture's top-left colour (red).
    EXPECT_LT(largestDifference(frames[0].copy(10, 6, 6, 6), solidPicture(6, 6, qRgb(255, 0, 0))),
              24);
}

TEST_F(ComposeCommandTest, CodecNoneAndASoundFile)
{
    QProcess tone;
    tone.start("ffmpeg",
               {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.2", "-ar",
                "8000", "-c:a", "pcm_s16le", file("tone.wav")});
    ASSERT_TRUE(tone.waitForFinished(30000));
    ASSERT_EQ(tone.exitCode(), 0);
    const QString output = file("sound.avi");

    const CliResult result = runCli(
        {"compose", "--codec", "none", "--wave", file("tone.wav"), "-o", output, file("red.bmp")});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const std::vector<ProbedStream> probed = probeStreams(output);
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_EQ(probed[0].codecName, "rawvideo");
    EXPECT_EQ(probed[1].codecName, "pcm_s16le");
    EXPECT_EQ(probed[1].sampleRate, 8000);
}

TEST_F(ComposeCommandTest, FailuresGiveTheWindowsMessageAndExitOne)
{
    struct Row
    {
        QStringList arguments;
        QString message;
    };
    const std::vector<Row> rows = {
        {{"--wave", file("missing.wav"), file("red.bmp")},
         "A disk error occurred while opening the audio file.\n"},
        {{"--fps", "0", file("red.bmp")}, "Floating point division by zero.\n"},
        {{file("red.bmp") + ":0", file("quad.bmp") + ":-3"}, "No bitmaps on the Bitmaps list.\n"},
        {{"--size", "0x5", file("red.bmp")},
         "The frame size 0 x 5 cannot be used: width and height must be at least 1 pixel.\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const QString output = file("failed.avi");

        const CliResult result = runCli(QStringList {"compose", "-o", output} + row.arguments);

        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.standardError, row.message);
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(ComposeCommandTest, UnreadablePictureIsNamedAndExitsOne)
{
    QFile broken(file("broken.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BM not really");
    broken.close();

    const CliResult result = runCli({"compose", "-o", file("out.avi"), file("broken.bmp")});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.standardError.contains("broken.bmp")) << result.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file("out.avi")));
}

TEST_F(ComposeCommandTest, BadArgumentsExitTwoWithUsage)
{
    const std::vector<QStringList> rows = {
        {"compose", file("red.bmp")}, // no output
        {"compose", "-o", file("x.avi")}, // no picture
        {"compose", "--bits", "3", "-o", file("x.avi"), file("red.bmp")}, // not a depth
        {"compose", "--quality", "101", "-o", file("x.avi"), file("red.bmp")},
        {"compose", "--codec", "nosuch", "-o", file("x.avi"), file("red.bmp")},
        {"compose", "--size", "10by3", "-o", file("x.avi"), file("red.bmp")},
        {"compose", "--fps", "fast", "-o", file("x.avi"), file("red.bmp")},
        {"compose", "-o", file("x.avi"), file("red.bmp") + ":99999999999"},
    };
    for (const QStringList &arguments : rows) {
        SCOPED_TRACE(arguments.join(' ').toStdString());

        const CliResult result = runCli(arguments);

        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.standardError.contains("PICTURE[:COUNT]"))
            << result.standardError.toStdString();
        EXPECT_FALSE(QFile::exists(file("x.avi")));
    }
}
