/*
 * Runs the pictoreel-cli program's extract command as a separate process and judges it by exit
 * code, error text and the files it leaves. Each test makes its clip in a temporary folder, sends
 * the output to the out subfolder, and compares the pictures with frames that ffmpegFrame takes
 * from the same clip. Lossless output must match byte for byte, while lossy output must reach a
 * PSNR floor. The signal test starts the process itself, because it has to act while the run is
 * still going.
 */
#include "extract_fixtures.h"
#include "tests/support/temp_folder.h"

#include "tests/player/player_fixtures.h"
#include "tests/vfw/media_tools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The exit code stays -1 unless the process ended normally.
struct CommandResult
{
    int exitCode = -1;
    QString errors;
};

// Puts the extract subcommand before the arguments and waits up to 60 seconds. A crash is reported
// as -1, so it cannot pass for the exit codes 1 and 2 that the tests expect from rejected input.
CommandResult runExtract(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"),
                  QStringList {"extract"} + arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Gives each test a new folder with an empty out directory. Clips are made beside out, not in it,
// so filesOut lists only what the command wrote.
class ExtractCommandTest : public ::testing::Test
{
protected:
    ExtractCommandTest() { QDir(folder.path()).mkdir("out"); }

    // Sorts by name as text, so clip_10 comes before clip_2; expected lists have to be in the same
    // order.
    QStringList filesOut() const
    {
        return QDir(folder.file("out")).entryList(QDir::Files, QDir::Name);
    }

    TempFolder folder;
};

// The end of the range is exclusive: 3 to 6 yields frames 3, 4 and 5. Files count from 1 and
// frames from 0, so file 1 holds frame 3, which is 2 + place. The second codec writes the same
// three names over those of the first.
TEST_F(ExtractCommandTest, WritesTheRangeAsNumberedFilesEqualToTheDecodedFrames)
{
    const FixtureCodec codecs[] = {FixtureCodec::Raw, FixtureCodec::Lossless};
    for (FixtureCodec codec : codecs) {
        const QString avi = makeFixtureAvi(folder.file("clip.avi"), codec, 20);
        const CommandResult result = runExtract(
            {avi, "--from", "3", "--to", "6", "--format", "bmp", folder.file("out/clip")});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_EQ(filesOut(), QStringList({"clip_1.bmp", "clip_2.bmp", "clip_3.bmp"}));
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
        // Both floors lie at or above what a neighbouring frame would score, so a picture that is
        // one frame off does not pass as compression loss.
        double minimumPsnr;
    } cases[] = {{"jpg", 40}, {"gif", 30}}; // neighbouring frames differ at 20 to 30 dB
    for (const auto &row : cases) {
        // The clip has 10 frames, so this also covers a range whose exclusive end equals the frame
        // count: frames 8 and 9 come out.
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
    // A key frame interval of 250 exceeds the 230 frames, so reaching frame 200 means decoding
    // from far back. A reader that starts at the requested frame without its predecessors would
    // give damaged pictures.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "230",
                           "-c:v", "mpeg4", "-q:v", "2", "-g", "250", avi}));
    const CommandResult result = runExtract(
        {avi, "--from", "200", "--to", "204", "--format", "bmp", folder.file("out/late")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // MPEG-4 stores YUV, and two conversions to RGB need not agree bit for bit, so the frames are
    // compared by PSNR instead of equality.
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
    notAvi.close();
    const QString range = "Last frame must be higher than the first frame and must not be "
                          "higher that the last video frame.";
    // On a clip of 20 frames the first three rows are an empty range, an end one past the last
    // allowed value of 20, and a negative start. 99999999999 does not fit in 32 bits and is
    // reported like text that is no number. In the last row the folder out/none does not exist,
    // and the command must report that instead of creating it.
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
        EXPECT_TRUE(result.errors.contains(row.message))
            << result.errors.toStdString() << " lacks " << row.message.toStdString();
    }
    // Checked once after all rows, so a file left by any of them fails the test.
    EXPECT_EQ(filesOut(), QStringList());
}

// The frame each written file must hold, by its name.
struct WrittenFrames
{
    // Placed between the clip's path and the format and output name, which the test adds itself.
    QStringList args;
    std::vector<std::pair<QString, int>> files;
};

TEST_F(ExtractCommandTest, ChoicesPickTheFramesAndNameThemAsAsked)
{
    // 40 frames at 15 per second: 2.67 seconds.
    const QString avi = makeFixtureAvi(folder.file("clip.avi"), FixtureCodec::Lossless, 40);
    // Steps start at the first frame of the range and stop before its end: 10, 17, 24, as 31 is
    // past 30. Times become frames at 15 per second, so 0:01.5 is 22.5 and gives frame 22, and 2s
    // gives 30. Frames named by --at keep their order and repeats, so the second 5 gets its own
    // file. Without --to, the range runs to the last frame, 39.
    const WrittenFrames cases[] = {
        {{"--every", "7"},
         {{"clip_1.png", 0},
          {"clip_2.png", 7},
          {"clip_3.png", 14},
          {"clip_4.png", 21},
          {"clip_5.png", 28},
          {"clip_6.png", 35}}},
        {{"--from", "10", "--to", "30", "--every", "7", "--name-by", "frame"},
         {{"clip_000010.png", 10}, {"clip_000017.png", 17}, {"clip_000024.png", 24}}},
        {{"--every-seconds", "1", "--name-by", "time"},
         {{"clip_00-00-00.000.png", 0},
          {"clip_00-00-01.000.png", 15},
          {"clip_00-00-02.000.png", 30}}},
        {{"--at", "5,0:01.5,2s,5", "--digits", "2"},
         {{"clip_01.png", 5}, {"clip_02.png", 22}, {"clip_03.png", 30}, {"clip_04.png", 5}}},
        {{"--from", "36", "--name-by", "frame"},
         {{"clip_000036.png", 36},
          {"clip_000037.png", 37},
          {"clip_000038.png", 38},
          {"clip_000039.png", 39}}},
    };
    for (const WrittenFrames &row : cases) {
        // Rows share names such as clip_1.png, so files of the previous row are removed first;
        // otherwise they would show up in this row's listing.
        for (const QString &old : filesOut())
            QFile::remove(folder.file("out/" + old));
        const CommandResult result
            = runExtract(QStringList {avi} + row.args
                         + QStringList {"--format", "png", folder.file("out/clip")});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
        QStringList expected;
        for (const auto &[name, frame] : row.files)
            if (!expected.contains(name))
                expected << name;
        // Puts the names in the order filesOut returns.
        expected.sort();
        EXPECT_EQ(filesOut(), expected) << row.args.join(' ').toStdString();
        // PNG keeps the frame exactly.
        for (const auto &[name, frame] : row.files)
            EXPECT_EQ(bgrBytes(QImage(folder.file("out/" + name))), ffmpegFrame(avi, frame))
                << name.toStdString();
    }
}

// Takes the same frame at falling quality, so both the file size and the PSNR must drop strictly
// from one round to the next, while even quality 20 stays above 25 dB.
TEST_F(ExtractCommandTest, JpegQualityTradesBytesForFidelity)
{
    const QString avi
        = makeFixtureAvi(folder.file("clip.avi"), FixtureCodec::Raw, 4, FixturePattern::Gradients);
    qint64 previousSize = 0;
    double previousPsnr = 100;
    for (const char *quality : {"95", "60", "20"}) {
        const CommandResult result
            = runExtract({avi, "--at", "2", "--format", "jpg", "--quality", quality,
                          folder.file(QStringLiteral("out/q%1").arg(quality))});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
        const QString name = folder.file(QStringLiteral("out/q%1_1.jpg").arg(quality));
        const qint64 size = QFileInfo(name).size();
        const double fidelity = vfwtest::psnr(bgrBytes(QImage(name)), ffmpegFrame(avi, 2));
        // A size of 0 marks the first round, which has nothing to be compared with.
        if (previousSize) {
            EXPECT_LT(size, previousSize) << quality;
            EXPECT_LT(fidelity, previousPsnr) << quality;
        }
        EXPECT_GT(fidelity, 25) << quality;
        previousSize = size;
        previousPsnr = fidelity;
    }
}

TEST_F(ExtractCommandTest, ScenesGivesTheFirstFrameOfEachShot)
{
    // Three shots of 20 frames; the first two move all the time.
    const QString video = folder.file("shots.avi");
    // Each source is cut to 20 frames and the pieces are joined, so the shots start at frames 0,
    // 20 and 40. FFV1 in bgr0 keeps the RGB values exactly, which lets the picture of frame 20 be
    // compared byte for byte.
    ASSERT_TRUE(
        runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=15", "-f", "lavfi", "-i",
                   "mandelbrot=size=64x48:rate=15", "-f", "lavfi", "-i",
                   "rgbtestsrc=size=64x48:rate=15", "-filter_complex",
                   "[0]trim=end_frame=20[a];[1]trim=end_frame=20[b];[2]trim=end_frame=20[c];"
                   "[a][b][c]concat=n=3",
                   "-c:v", "ffv1", "-pix_fmt", "bgr0", video}));
    // Confirms the length of the clip first, so that a badly joined clip is not mistaken for a
    // fault in scene detection.
    ASSERT_EQ(vfwtest::probe(video.toStdString(), "v:0", "nb_read_frames"), "60");
    const CommandResult result = runExtract(
        {video, "--scenes", "--name-by", "frame", "--format", "png", folder.file("out/shot")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // Exactly three files are allowed: motion within the first two shots must not count as a cut,
    // and the opening frame counts as the start of a shot.
    EXPECT_EQ(filesOut(), QStringList({"shot_000000.png", "shot_000020.png", "shot_000040.png"}));
    EXPECT_EQ(bgrBytes(QImage(folder.file("out/shot_000020.png"))), ffmpegFrame(video, 20));
}

TEST_F(ExtractCommandTest, AnimatedGifAtAChosenSizeAndRate)
{
    const QString avi = makeFixtureAvi(folder.file("clip.avi"), FixtureCodec::Lossless, 40);
    const CommandResult result = runExtract(
        {avi, "--format", "agif", "--fps", "5", "--size", "32x24", folder.file("out/clip")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // An animation is one file, so the output name gets only the extension and no number.
    EXPECT_EQ(filesOut(), QStringList({"clip.gif"}));
    const std::string gif = folder.file("out/clip.gif").toStdString();
    EXPECT_EQ(vfwtest::probe(gif, "v:0", "width"), "32");
    EXPECT_EQ(vfwtest::probe(gif, "v:0", "height"), "24");
    // 2.67 seconds at 5 frames a second; the GIF lasts as long as the video.
    EXPECT_EQ(vfwtest::probe(gif, "v:0", "nb_read_frames"), "14");
    // 14 frames of 0.2 seconds would last 2.8 seconds, so the last one must be shorter to end at
    // 2.67. GIF stores delays in hundredths of a second, hence the tolerance.
    EXPECT_NEAR(std::stod(vfwtest::run(
                    "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + gif + "'")),
                2.67, 0.015);
}

TEST_F(ExtractCommandTest, BadChoicesGiveAMessageAndNoFile)
{
    const QString avi = makeFixtureAvi(folder.file("clip.avi"), FixtureCodec::Raw, 20);
    // Exit code 2 goes with options that exclude each other and with an unknown format, 1 with
    // values that are rejected. The clip lasts 20 / 15 = 1.333 seconds, so 9s is past its end.
    // Frame 12 exists but lies outside 5 to 9. A bare 2.5 has a fraction but no unit or colon that
    // would make it a time.
    const struct
    {
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {{"--every", "0", "--format", "png"}, 1, "--every: 0 is not a frame step"},
        {{"--at", "9s", "--format", "png"}, 1, "--at: 9s is past the end of the video (1.333 s)"},
        {{"--at", "3,2.5", "--format", "png"}, 1, "--at: '2.5' is neither a frame number"},
        {{"--from", "5", "--to", "9", "--at", "12", "--format", "png"},
         1,
         "--at: 12 lies outside the range"},
        {{"--every-seconds", "0", "--format", "png"}, 1, "--every-seconds: 0 is not a time step"},
        {{"--every", "2", "--at", "3", "--format", "png"}, 2, "--every excludes --at"},
        {{"--scenes", "--scene-threshold", "1.5", "--format", "png"}, 1, "--scene-threshold"},
        {{"--format", "agif", "--max-bytes", "50"}, 1, "cannot be made as small as 50 bytes"},
        {{"--format", "agif", "--size", "0x5"}, 1, "--size: expected WIDTHxHEIGHT, got 0x5"},
        {{"--format", "tiff"}, 2, "--format"},
    };
    for (const auto &row : cases) {
        const CommandResult result
            = runExtract(QStringList {avi} + row.args + QStringList {folder.file("out/x")});
        EXPECT_EQ(result.exitCode, row.exitCode) << row.args.join(' ').toStdString();
        EXPECT_TRUE(result.errors.contains(row.message))
            << result.errors.toStdString() << " lacks " << row.message;
    }
    EXPECT_EQ(filesOut(), QStringList());
}

// True once the process catches the signal itself, so that the signal reaches the run instead of
// ending the process; false when the process ended first.
bool waitUntilCatching(QProcess &process, int signal)
{
    // Linux lists the signals a process handles as a hexadecimal mask in this file. The process
    // must have been started before the call, since its id is read only once.
    const QString status = QStringLiteral("/proc/%1/status").arg(process.processId());
    const QRegularExpression caught(QStringLiteral("^SigCgt:\\s*([0-9a-f]+)$"),
                                    QRegularExpression::MultilineOption);
    for (;;) {
        QFile file(status);
        if (file.open(QIODevice::ReadOnly)) {
            // Signal n is bit n - 1 of the mask: SIGINT, 2, is tested with 0x2 and SIGTERM, 15,
            // with 0x4000.
            const QRegularExpressionMatch match = caught.match(QString::fromLatin1(file.readAll()));
            if (match.hasMatch()
                && (match.captured(1).toULongLong(nullptr, 16) >> (signal - 1)) & 1)
                return true;
        }
        // A process that never started or has ended cannot catch anything.
        if (process.state() == QProcess::NotRunning || process.waitForFinished(1))
            return false;
    }
}

TEST_F(ExtractCommandTest, SignalsStopBetweenFramesLeavingOnlyWholePictures)
{
    // Long enough that the run is still going when the signal comes.
    const QString video = makeFixtureAvi(folder.file("long.avi"), FixtureCodec::Lossless, 20000);
    const QString cancelled
        = "The extraction was cancelled: ([0-9]+) pictures? (was|were) written\\.\n";
    // The exit codes follow the shell's convention of 128 plus the signal number: 128 + 2 = 130
    // and 128 + 15 = 143. The messages are regular expressions, and only the one for numbered
    // pictures captures a count.
    const struct
    {
        int signal;
        int exitCode;
        const char *format;
        QString message;
    } cases[] = {
        {SIGINT, 130, "bmp", cancelled},
        {SIGTERM, 143, "bmp", cancelled},
        {SIGINT, 130, "agif",
         "The animated GIF was not written: the extraction was cancelled\\.\n"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.format);
        SCOPED_TRACE(row.signal);
        for (const QString &old : filesOut())
            QFile::remove(folder.file("out/" + old));
        QProcess process;
        process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"),
                      {"extract", video, "--format", row.format, folder.file("out/f")});
        // Sending the signal before the handler is in place would kill the process outright, with
        // no message and no normal exit.
        ASSERT_TRUE(waitUntilCatching(process, row.signal))
            << process.readAllStandardError().toStdString();

        ::kill(pid_t(process.processId()), row.signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());

        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), row.exitCode) << errors.toStdString();
        // Anchored at both ends, so the error output must consist of this message and nothing
        // else.
        const QRegularExpressionMatch said
            = QRegularExpression("^" + row.message + "$").match(errors);
        ASSERT_TRUE(said.hasMatch()) << errors.toStdString();
        // Every picture taken is there, numbered from 1 without a gap, and no temporary file
        // is left beside them.
        const int count = said.captured(1).toInt();
        // A count below the clip's length shows that the run was really cut short. The GIF message
        // has no captured group, so its count is 0, the expected list stays empty, and not even a
        // partial GIF may remain.
        EXPECT_LT(count, 20000);
        QStringList expected;
        for (int place = 1; place <= count; ++place)
            expected << QStringLiteral("f_%1.bmp").arg(place);
        expected.sort();
        EXPECT_EQ(filesOut(), expected);
        // The last ones were still being written when the signal came: they are whole.
        for (int place = std::max(1, count - 2); place <= count; ++place)
            EXPECT_EQ(bgrBytes(QImage(folder.file(QStringLiteral("out/f_%1.bmp").arg(place)))),
                      ffmpegFrame(video, place - 1))
                << place;
    }
}

} // namespace
