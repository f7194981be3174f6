#include "tests/compose/avi_oracle.h"
#include "tests/compose/pictures.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <functional>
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

struct CliResult
{
    int exitCode = -1;
    QString standardError;
};

CliResult runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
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

namespace {

// A compose run in the background, stopped or disturbed once its output is being written.
class RunningCompose
{
public:
    explicit RunningCompose(const QStringList &arguments)
    {
        process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"), arguments);
        EXPECT_TRUE(process.waitForStarted());
    }
    // Waits until the temporary output beside `output` exists; false when the run ended first.
    bool waitForPartialOutput(const QString &output)
    {
        const QFileInfo target(output);
        const QString partial = target.absolutePath() + "/." + target.fileName() + ".partial-"
            + QString::number(process.processId());
        while (!QFile::exists(partial)) {
            if (process.waitForFinished(1))
                return false;
        }
        return true;
    }
    CliResult finish()
    {
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

    QProcess process;
};

} // namespace

TEST_F(ComposeCommandTest, SignalsCancelTheRunAndLeaveNothing)
{
    struct Row
    {
        int signal;
        int exitCode;
    };
    for (const Row row : {Row {SIGINT, 130}, Row {SIGTERM, 143}}) {
        SCOPED_TRACE(row.signal);
        const QString output = file("long.avi");
        // Frames that repeat cost almost nothing: long enough to be stopped halfway.
        RunningCompose run(
            {"compose", "--quiet", "--codec", "mjpeg", "-o", output, file("red.bmp") + ":5000000"});
        ASSERT_TRUE(run.waitForPartialOutput(output)) << run.finish().standardError.toStdString();

        ::kill(pid_t(run.process.processId()), row.signal);
        const CliResult result = run.finish();

        EXPECT_EQ(result.exitCode, row.exitCode) << result.standardError.toStdString();
        EXPECT_EQ(result.standardError, "The video was not written: the run was cancelled.\n");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList {"quad.bmp", "red.bmp"}));
    }
}

TEST_F(ComposeCommandTest, PictureFileChangedBeforeItsTurnStopsTheRunWithItsName)
{
    struct Row
    {
        const char *change;
        std::function<void(const QString &)> apply;
        const char *message;
    };
    const Row rows[] = {
        {"deleted", [](const QString &path) { QFile::remove(path); }, "is gone"},
        {"truncated", [](const QString &path) { QFile(path).resize(20); }, "was changed"},
        {"replaced by text",
         [](const QString &path) {
             QFile text(path);
             ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
             text.write("these are not pixels\n");
         },
         "was changed"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.change);
        ASSERT_TRUE(quadrantPicture(6, 4).save(file("late.bmp")));
        const QString output = file("changed.avi");
        // The last picture's turn comes once the long first entry is written: the reading runs
        // only a few entries ahead.
        RunningCompose run({"compose", "--quiet", "--codec", "mjpeg", "--size", "10x8", "-o",
                            output, file("red.bmp") + ":300000", file("red.bmp"), file("red.bmp"),
                            file("red.bmp"), file("late.bmp")});
        ASSERT_TRUE(run.waitForPartialOutput(output)) << run.finish().standardError.toStdString();

        row.apply(file("late.bmp"));
        const CliResult result = run.finish();

        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.standardError.contains(file("late.bmp") + " " + row.message))
            << result.standardError.toStdString();
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_TRUE(
            QDir(folder.path()).entryList({".*partial*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(ComposeCommandTest, SummaryIsPrintedUnlessQuiet)
{
    QProcess process;
    process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"),
                  {"compose", "--fps", "25", "-o", file("sum.avi"), file("red.bmp") + ":50"});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              QStringLiteral("Wrote %1: 50 frames, 2.00 seconds, %2 bytes\n")
                  .arg(file("sum.avi"))
                  .arg(QFileInfo(file("sum.avi")).size()));

    process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"),
                  {"compose", "--quiet", "-o", file("quiet.avi"), file("red.bmp")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}
