// `compose -o show.gif`: the show as a looping animated GIF, read back by giflib and ffmpeg.

#include "imaging/gif_reader.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_pictures.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int gifWidth = 64;
constexpr int gifHeight = 36;

// Every frame of the file as ffmpeg shows it, one picture per frame stored.
std::vector<QImage> ffmpegGifFrames(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-i", path, "-fps_mode", "passthrough", "-f", "rawvideo",
                  "-pix_fmt", "rgb24", "-"});
    EXPECT_TRUE(ffmpeg.waitForFinished(30000));
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    std::vector<QImage> frames;
    const qsizetype size = qsizetype(gifWidth) * gifHeight * 3;
    for (qsizetype at = 0; at + size <= raw.size(); at += size)
        frames.push_back(QImage(reinterpret_cast<const uchar *>(raw.constData() + at), gifWidth,
                                gifHeight, gifWidth * 3, QImage::Format_RGB888)
                             .copy());
    return frames;
}

class ComposeGifTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(solidPicture(32, 18, qRgb(0, 200, 0)).save(file("green.png")));
        ASSERT_TRUE(quadrantPicture(64, 36).save(file("quad.png")));
    }
    QString file(const QString &name) const { return folder.file(name); }

    TempFolder folder;
};

// 5 + 7 + 3 frames at 10 fps: 15 frames, 1.5 seconds, at the show's size. A picture held for
// several frames is one GIF frame shown for all of them.
TEST_F(ComposeGifTest, TheShowIsALoopingGifAtItsSizeAndRate)
{
    const CliResult result
        = runCli({"compose", "--fps", "10", "--size", "64x36", "-o", file("show.gif"),
                  file("green.png") + ":5", file("quad.png") + ":7", file("green.png") + ":3"});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.contains("15 frames")) << result.standardOutput.toStdString();
    const QByteArray bytes = readFile(file("show.gif"));
    ASSERT_TRUE(bytes.startsWith("GIF89a"));
    // Looping for ever: the application extension with a count of 0.
    EXPECT_TRUE(bytes.contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 16)));

    std::vector<int> delays;
    const std::vector<QImage> frames = imaging::decodeGifFrames(bytes, &delays);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames.front().size(), QSize(gifWidth, gifHeight));
    EXPECT_EQ(delays, (std::vector<int> {500, 700, 300}));
    const QImage green = solidPicture(gifWidth, gifHeight, qRgb(0, 200, 0));
    EXPECT_GE(psnr(frames[0], green), 35);
    EXPECT_GE(psnr(frames[1], quadrantPicture(gifWidth, gifHeight)), 35);
    EXPECT_GE(psnr(frames[2], green), 35);

    // ffmpeg sees the same frames, lasting as long.
    const std::vector<QImage> seen = ffmpegGifFrames(file("show.gif"));
    ASSERT_EQ(seen.size(), frames.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_GE(psnr(seen[i], frames[i]), 60) << "frame " << i;
    QProcess probe;
    probe.start(
        "ffprobe",
        {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file("show.gif")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_NEAR(probe.readAllStandardOutput().trimmed().toDouble(), 1.5, 0.011);
}

// A GIF holds no sound: it is left out with a note, never an AVI under the name.
TEST_F(ComposeGifTest, SoundIsLeftOutWithANote)
{
    QProcess tone;
    tone.start("ffmpeg",
               {"-v", "error", "-f", "lavfi", "-i", "sine=duration=0.5", file("tone.wav")});
    ASSERT_TRUE(tone.waitForFinished(30000) && tone.exitCode() == 0);
    const CliResult result = runCli({"compose", "--fps", "4", "--sound", file("tone.wav"), "-o",
                                     file("SHOW.GIF"), file("green.png") + ":2"});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.contains(
        "Sound: an animated GIF holds no sound: the sound was left out"))
        << result.standardOutput.toStdString();
    std::vector<int> delays;
    const auto frames = imaging::decodeGifFrames(readFile(file("SHOW.GIF")), &delays);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(delays, std::vector<int> {500});
}

// A file that cannot be written is named with its cause, and nothing is left beside it.
TEST_F(ComposeGifTest, AnUnwritableGifFailsCleanly)
{
    const CliResult result = runCli({"compose", "-o", file("missing/show.gif"), file("green.png")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(
        result.standardError.contains("Unable to save the video file " + file("missing/show.gif")))
        << result.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file("missing")));
}

} // namespace
