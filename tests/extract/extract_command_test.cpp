/*
 * Runs the command-line extractor as a child process and judges it by its exit code, its standard
 * error and the files it leaves in the "out" folder. Input clips are generated by ffmpeg, which
 * also decodes the frames that the written pictures are compared with. The range given to the tool
 * leaves out its end frame, and the written files are numbered from 1 whatever the first frame is.
 */
#include "extract_fixtures.h"
#include "tests/support/temp_folder.h"

#include "tests/player/player_fixtures.h"
#include "tests/vfw/media_tools.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct CommandResult
{
    int exitCode = -1;
    QString errors;
};

CommandResult runExtract(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"),
                  QStringList {"extract"} + arguments);
    // Allows a minute, where Qt's default wait is 30 seconds.
    process.waitForFinished(60000);
    // A crash is given as -1, which matches neither the 0 nor the 1 that the tests expect, so it
    // cannot pass for a reported error.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

class ExtractCommandTest : public ::testing::Test
{
protected:
    // The output folder is made beforehand; the test of bad input names a folder below it that
    // does not exist.
    ExtractCommandTest() { QDir(folder.path()).mkdir("out"); }

    QStringList filesOut() const
    {
        return QDir(folder.file("out")).entryList(QDir::Files, QDir::Name);
    }

    TempFolder folder;
};

TEST_F(ExtractCommandTest, WritesTheRangeAsNumberedFilesEqualToTheDecodedFrames)
{
    // Both codecs keep the pixels exactly, so the files can be compared byte for byte.
    const FixtureCodec codecs[] = {FixtureCodec::Raw, FixtureCodec::Lossless};
    for (FixtureCodec codec : codecs) {
        const QString avi = makeFixtureAvi(folder.file("clip.avi"), codec, 20);
        const CommandResult result = runExtract(
            {avi, "--from", "3", "--to", "6", "--format", "bmp", folder.file("out/clip")});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_EQ(filesOut(), QStringList({"clip_1.bmp", "clip_2.bmp", "clip_3.bmp"}));
        // File 1 holds the first frame of the range, so 3 to 6 gives frames 3, 4 and 5 as files 1,
        // 2 and 3.
        for (int place = 1; place <= 3; ++place)
            EXPECT_EQ(bgrBytes(QImage(folder.file(QStringLiteral("out/clip_%1.bmp").arg(place)))),
                      ffmpegFrame(avi, 2 + place))
                << "frame " << 2 + place;
    }
}

TEST_F(ExtractCommandTest, GifAndJpegFilesReadBackAsTheFrames)
{
    const QString avi
        = makeFixtureAvi(folder.file("clip.avi"), FixtureCodec::Raw, 10, FixturePattern::Gradients);
    const struct
    {
        const char *format;
        double minimumPsnr;
    } cases[] = {{"jpg", 40}, {"gif", 30}}; // neighbouring frames differ at 20 to 30 dB
    // JPEG and GIF change the pixels, so a PSNR floor replaces equality. The floors lie at or
    // above what a neighbouring frame would reach, so that a picture of the wrong frame is
    // noticed. The end of 10 equals the clip's frame count and is still accepted.
    for (const auto &row : cases) {
        const CommandResult result = runExtract(
            {avi, "--from", "8", "--to", "10", "--format", row.format, folder.file("out/f")});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
        for (int place = 1; place <= 2; ++place) {
            const QImage back(
                folder.file(QStringLiteral("out/f_%1.%2").arg(place).arg(row.format)));
            EXPECT_GE(vfwtest::psnr(bgrBytes(back), ffmpegFrame(avi, 7 + place)), row.minimumPsnr)
                << row.format << " " << place;
        }
    }
}

TEST_F(ExtractCommandTest, FramesPastAKeyFrameFarBackComeOutRight)
{
    const QString avi = folder.file("long.avi");
    // The key frame interval of 250 is longer than the 230 frames, so it forces no key frame after
    // the first, and frame 200 may have to be decoded from far back.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "230",
                           "-c:v", "mpeg4", "-q:v", "2", "-g", "250", avi}));
    const CommandResult result = runExtract(
        {avi, "--from", "200", "--to", "204", "--format", "bmp", folder.file("out/late")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    for (int place = 1; place <= 4; ++place)
        EXPECT_GE(vfwtest::psnr(
                      bgrBytes(QImage(folder.file(QStringLiteral("out/late_%1.bmp").arg(place)))),
                      ffmpegFrame(avi, 199 + place)),
                  35)
            << "frame " << 199 + place;
}

TEST_F(ExtractCommandTest, BadInputGivesAMessageExitOneAndNoFile)
{
    const QString avi = makeFixtureAvi(folder.file("clip.avi"), FixtureCodec::Raw, 20);
    QFile notAvi(folder.file("text.avi"));
    ASSERT_TRUE(notAvi.open(QIODevice::WriteOnly));
    notAvi.write("not a video at all");
    // Closed here so that the text is in the file before the child process reads it.
    notAvi.close();
    const QString range = "Last frame must be higher than the first frame and must not be "
                          "higher that the last video frame.";
    // The clip has 20 frames, so an end of 20 would be allowed and 21 is refused, and 5 to 5 is
    // refused as empty. The last row has a valid range and fails when the first picture is to be
    // created.
    const struct
    {
        QString input;
        const char *from;
        const char *to;
        QString outBase;
        QString message;
    } cases[] = {
        {avi, "5", "5", folder.file("out/x"), range},
        {avi, "0", "21", folder.file("out/x"), range},
        {avi, "-2", "3", folder.file("out/x"), range},
        {avi, "abc", "3", folder.file("out/x"), "'abc' is not a valid integer value"},
        {avi, "0", "99999999999", folder.file("out/x"),
         "'99999999999' is not a valid integer value"},
        {notAvi.fileName(), "0", "1", folder.file("out/x"), "cannot open " + notAvi.fileName()},
        {folder.file("missing.avi"), "0", "1", folder.file("out/x"), "cannot open"},
        {avi, "0", "2", folder.file("out/none/x"),
         "Cannot create file " + folder.file("out/none/x_1.bmp")},
    };
    for (const auto &row : cases) {
        const CommandResult result = runExtract(
            {row.input, "--from", row.from, "--to", row.to, "--format", "bmp", row.outBase});
        EXPECT_EQ(result.exitCode, 1) << row.from << " " << row.to;
        // The message is searched for within the output, so the row for the missing file can give
        // just its first words.
        EXPECT_TRUE(result.errors.contains(row.message))
            << result.errors.toStdString() << " lacks " << row.message.toStdString();
    }
    // Looked at after the whole table, so a file left behind by one of the rows fails the test.
    EXPECT_EQ(filesOut(), QStringList());
}

} // namespace
