/*
 * Drives the compose and codecs commands through runCli on real files in a temporary folder, then
 * checks the exit code, the printed text and what is left on disk. The fixture writes the shared
 * pictures and a false sound before each test, and the tests add tones or JPEG files of their own
 * before running a command on them. Results are judged from outside: finished files are probed,
 * decoded or searched as raw bytes, and refused runs are checked for the files they must not leave
 * or change.
 */
#include "tests/cli/run_cli.h"
#include "tests/media/media_sounds.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/vfw/media_tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class ComposeMediaCommandTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs on missing inputs.
    void SetUp() override
    {
        ASSERT_TRUE(writePicture(solidPicture(64, 48, qRgb(30, 120, 200)), file("blue.png")));
        // Both sides are odd, which sets off the rounding and the refusal of 33 x 25; blue.png is
        // even and passes as it is.
        ASSERT_TRUE(writePicture(solidPicture(33, 25, qRgb(200, 20, 20)), file("odd.png")));
        // The name promises sound but the bytes are text, so only reading the content can refuse
        // it. The file is closed when SetUp returns, which puts the text on disk before a command
        // looks for it.
        QFile text(file("text.mp3"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Lyrics, not sound.\n");
    }

    QString file(const char *name) const { return folder.file(QString::fromLatin1(name)); }

    TempFolder folder;
};

// Refused before any work: exit 2 for arguments, 1 for files, no output, an existing file kept.
TEST_F(ComposeMediaCommandTest, BadInputIsRefusedAndTouchesNothing)
{
    const QString tone = makeTone(file("tone.wav"), 0.5, 8000, 1);
    struct Row
    {
        QStringList arguments;
        int exitCode;
        const char *message; // a part of the standard error
    };
    // Each row goes between the output name and the picture. 33 x 25 is refused here because
    // --size asks for it; the same size taken from a picture is rounded instead, as
    // AcceptedOddsAreSaidInTheSummary shows. The 3 second fade-out is set against a tone of 0.5
    // seconds.
    const Row rows[] = {
        {{"--container", "webm", "--codec", "h264"}, 2, "a webm file cannot hold h264"},
        {{"--codec", "h266"}, 2, "unknown codec h266"},
        {{"--codec", "mpeg4", "--crf", "20"}, 2, "--crf: MPEG-4 Part 2 has no CRF"},
        {{"--audio-codec", "pcm"}, 2, "a mp4 file cannot hold pcm"},
        {{"--sound", file("text.mp3")}, 1, "text.mp3 cannot be read"},
        {{"--sound", file("blue.png")}, 1, "blue.png holds no sound"},
        {{"--sound", tone, "--fade-out", "3"}, 1, "The fade-out of 3.00 seconds is longer"},
        {{"--sound", tone, "--fade-in", "-1"}, 2, "--fade-in"},
        {{"--size", "33x25"}, 1, "33 x 25 cannot be used; 32 x 24 or 34 x 26 can"},
        {{"--encoder-memory", "tiny"}, 2, "--encoder-memory: tiny not in {normal,low}"},
    };
    const QString output = file("keep.mp4");
    QFile existing(output);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    // Closing flushes the four bytes; without it the size check below could find an empty file.
    existing.close();
    for (const Row &row : rows) {
        // The checks in the loop are EXPECTs, so later rows still run after a failure, and the
        // trace tells which arguments failed.
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const CliResult result = runCli(QStringList {"compose", "--quiet", "-o", output}
                                        + row.arguments + QStringList {file("blue.png") + ":10"});
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_TRUE(result.standardError.contains(QString::fromUtf8(row.message)))
            << result.standardError.toStdString();
        EXPECT_EQ(vfwtest::readBytes(output.toStdString()).size(), 4u);
        // Hidden files are listed too, so a partial file with a leading dot is also found.
        EXPECT_EQ(
            QDir(folder.path()).entryList(QDir::Hidden | QDir::Files).filter("partial").size(), 0);
    }
}

// Taken, and said in the summary: cover art passed over, a picture's odd size rounded; a name
// of no known container stays AVI.
TEST_F(ComposeMediaCommandTest, AcceptedOddsAreSaidInTheSummary)
{
    const QString cover = file("cover.png");
    ASSERT_TRUE(writePicture(solidPicture(8, 8, qRgb(0, 200, 0)), cover));
    // The extra arguments give ffmpeg the picture as a second input, map both inputs and mark the
    // picture as attached, which makes it a cover and not an ordinary video stream.
    const QString withCover = makeTone(
        file("cover.mp3"), 1, 44100, 2,
        "-i '" + cover.toStdString() + "' -map 0 -map 1 -c:v png -disposition:v attached_pic");
    CliResult result
        = runCli({"compose", "-o", file("odd.mp4"), "--sound", withCover, file("odd.png") + ":10"});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.contains(
        "Frames: the frame size 33 x 25 of the last picture is rounded to 32 x 24"))
        << result.standardOutput.toStdString();
    EXPECT_TRUE(result.standardOutput.contains("cover.mp3: its cover picture is passed over"))
        << result.standardOutput.toStdString();
    EXPECT_EQ(vfwtest::probe(file("odd.mp4").toStdString(), "v:0", "width,height"), "32,24");
    EXPECT_EQ(vfwtest::probe(file("odd.mp4").toStdString(), "a:0", "codec_name"), "aac");

    // Only the last suffix may count: the .mp4 in the middle must not select MP4.
    result = runCli({"compose", "--quiet", "-o", file("show.mp4.old"), file("blue.png")});
    ASSERT_EQ(result.exitCode, 0);
    const std::vector<std::uint8_t> avi = vfwtest::readBytes(file("show.mp4.old").toStdString());
    // Has to stop the test on a short file, since the next line reads bytes 8 to 11.
    ASSERT_GT(avi.size(), 12u);
    // A RIFF file starts with a four-byte tag and a four-byte size, so its form type sits at
    // offset 8.
    EXPECT_EQ(std::string(avi.begin() + 8, avi.begin() + 12), "AVI ");
}

// The whole sound list sets the length, at the exact frame rate an MP4 keeps (an AVI's 24
// frames a second are 42 ms each, so it takes 60 frames for 2.52 s).
TEST_F(ComposeMediaCommandTest, MatchingTheSoundTakesTheWholeList)
{
    // 1.5 s and 1 s make 2.5 s, and 2.5 x 24 = 60 frames; the first sound alone would give 36. The
    // two also differ in sample rate and channels.
    const QString first = makeTone(file("first.mp3"), 1.5, 44100, 2);
    const QString second = makeTone(file("second.wav"), 1, 22050, 1);
    const CliResult result
        = runCli({"compose", "--fps", "24", "--sound", first, "--sound", second, "--match-sound",
                  "-o", file("matched.mp4"), file("blue.png"), file("odd.png")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.contains("60 frames, 2.50 seconds"))
        << result.standardOutput.toStdString();
    EXPECT_EQ(vfwtest::probe(file("matched.mp4").toStdString(), "v:0", "nb_read_frames"), "60");
}

// JPEG files of the frame size go to the encoder as their stored planes: the video decodes to
// what ffmpeg makes of the files themselves. A file cut short still stops the run by its name.
TEST_F(ComposeMediaCommandTest, JpegFilesOfTheFrameSizeDecodeToThemselves)
{
    QStringList jpegs;
    // Two tints make a repeated or swapped picture show up in the comparison.
    for (const int tint : {40, 200}) {
        jpegs << file(tint == 40 ? "first.jpg" : "second.jpg");
        ASSERT_TRUE(writePicture(gradientPicture(96, 64, tint), jpegs.back(), 90));
    }
    const CliResult result
        = runCli(QStringList {"compose", "--quiet", "-o", file("photos.mp4")} + jpegs);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    std::vector<std::uint8_t> expected;
    // One decoded frame per JPEG, in the order of the command line.
    for (const QString &jpeg : jpegs) {
        const std::vector<std::uint8_t> frame = vfwtest::ffmpegFrames(jpeg.toStdString());
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    // The video is lossy, so closeness is measured instead of equal bytes.
    EXPECT_GT(vfwtest::psnr(vfwtest::ffmpegFrames(file("photos.mp4").toStdString()), expected),
              38.0);

    // ReadWrite keeps the content; WriteOnly alone would empty the file first, and half of its
    // size would be 0. The first JPEG stays whole, so the error must name the second.
    QFile cut(jpegs.back());
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(cut.size() / 2);
    cut.close();
    const CliResult refused
        = runCli(QStringList {"compose", "--quiet", "-o", file("cut.mp4")} + jpegs);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.standardError.contains("second.jpg"))
        << refused.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file("cut.mp4")));
}

// Names with a colon are files, never protocols that libavformat would follow.
TEST_F(ComposeMediaCommandTest, NamesWithAColonAreFiles)
{
    // The part before the colon could be taken for a protocol name.
    const QString take = makeTone(file("take:2.wav"), 0.5, 8000, 1);
    const CliResult result = runCli({"compose", "--quiet", "--sound", take, "-o",
                                     file("http:out.mp4"), file("blue.png") + ":5"});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(vfwtest::probe(file("http:out.mp4").toStdString(), "a:0", "codec_name"), "aac");
    const CliResult refused = runCli({"compose", "--quiet", "--sound", "tcp://127.0.0.1:9/song.mp3",
                                      "-o", file("none.mp4"), file("blue.png")});
    EXPECT_EQ(refused.exitCode, 1);
    // Looked for on disk, not connected to.
    EXPECT_TRUE(refused.standardError.contains(
        "tcp://127.0.0.1:9/song.mp3 cannot be read: No such file or directory"))
        << refused.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file("none.mp4")));
}

// x264 states its settings in the stream as text; the low memory choice shortens its lookahead
// in MP4 and in AVI.
TEST_F(ComposeMediaCommandTest, LowEncoderMemoryReachesX264)
{
    for (const char *name : {"low.mp4", "low.avi"}) {
        SCOPED_TRACE(name);
        const CliResult result
            = runCli({"compose", "--quiet", "--codec", "h264", "--encoder-memory", "low", "-o",
                      file(name), file("blue.png") + ":3"});
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const std::vector<std::uint8_t> bytes = vfwtest::readBytes(file(name).toStdString());
        // Built from iterators, the string keeps zero bytes and the search covers the whole file.
        // The closing space keeps a value such as 100 from matching.
        EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(" rc_lookahead=10 "),
                  std::string::npos);
    }
}

TEST_F(ComposeMediaCommandTest, CodecsListsWhatEachContainerHolds)
{
    const CliResult webm = runCli({"codecs", "--container", "webm"});
    ASSERT_EQ(webm.exitCode, 0);
    // Matching from the start also fixes the order: vp9 must be the first line, with its
    // tab-separated fields exactly so.
    EXPECT_TRUE(webm.standardOutput.startsWith("vp9\tVP9\tlossy\tcrf 31\tdefault\n"))
        << webm.standardOutput.toStdString();
    EXPECT_FALSE(webm.standardOutput.contains("h264"));
    const CliResult mkv = runCli({"codecs", "--container", "mkv"});
    // The line break straight after "lossless" shows that this entry has no CRF field and no
    // default mark.
    EXPECT_TRUE(mkv.standardOutput.contains("ffv1\tFFV1 (lossless)\tlossless\n"));
    EXPECT_TRUE(mkv.standardOutput.startsWith("h264"));
}

} // namespace
