// FFmpeg's own words reach the user: its reason follows our message when a decoder refuses,
// and PICTOREEL_FFMPEG_LOG turns its log on to stderr.
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/vfw/media_tools.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A WAVE file of 24-bit PCM in 1000 channels: FFmpeg's decoders refuse more than 512.
bool writeTooManyChannels(const QString &path)
{
    // RIFF stores its numbers little-endian, so the value is converted before its bytes are taken.
    // QByteArray copies the two bytes, so the result outlives the local v.
    const auto le16 = [](int value) {
        const quint16 v = qToLittleEndian(quint16(value));
        return QByteArray(reinterpret_cast<const char *>(&v), 2);
    };
    const auto le32 = [](qint64 value) {
        const quint32 v = qToLittleEndian(quint32(value));
        return QByteArray(reinterpret_cast<const char *>(&v), 4);
    };
    // A sample frame is 1000 channels of 3 bytes, 3000 bytes. At 8000 Hz the byte rate written
    // below is 24,000,000, which still fits an int.
    const int channels = 1000, rate = 8000, blockAlign = channels * 3;
    const QByteArray format = le16(1) + le16(channels) + le32(rate) + le32(rate * blockAlign)
        + le16(blockAlign) + le16(24) + le16(0);
    // Eight sample frames of silence, 24,000 bytes, so the file is well formed apart from its
    // channel count.
    const QByteArray data(blockAlign * 8, '\0');
    // The format block is 18 bytes: 16 of plain PCM fields and the two-byte zero that says no
    // extension follows. Both chunk sizes are taken from the data itself, so they stay right if a
    // field is added.
    const QByteArray chunks
        = "WAVEfmt " + le32(format.size()) + format + "data" + le32(data.size()) + data;
    QFile file(path);
    // The RIFF size counts from the word WAVE onwards and leaves out the eight bytes of "RIFF" and
    // the size itself. A failed open skips the write and gives false.
    return file.open(QIODevice::WriteOnly) && file.write("RIFF" + le32(chunks.size()) + chunks) > 0;
}

// runCli takes no environment, so the log test needs the path itself to call runProgram.
const QString program = QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli");

class FfmpegWords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The picture is a good one, so in the sound tests the sound alone is the reason for a
        // failure. A failed assertion here keeps the test body from running.
        ASSERT_TRUE(writePicture(solidPicture(16, 16, qRgb(255, 0, 0)), folder.file("red.bmp")));
        ASSERT_TRUE(writeTooManyChannels(folder.file("refused.wav")));
    }

    TempFolder folder;
};

} // namespace

TEST_F(FfmpegWords, ARefusedSoundIsReportedWithFfmpegsReason)
{
    const CliResult result = runCli({"compose", "-o", folder.file("out.mp4"), "--sound",
                                     folder.file("refused.wav"), folder.file("red.bmp")});
    EXPECT_EQ(result.exitCode, 1);
    // The whole of stderr is compared, so a stray line from FFmpeg's log would fail this test too.
    EXPECT_EQ(result.standardError.toStdString(),
              "pictoreel-cli: The sound of " + folder.file("refused.wav").toStdString()
                  + " is in a form that cannot be decoded: Invalid argument.\n");
    // A refused sound must not leave a partial video behind.
    EXPECT_FALSE(QFile::exists(folder.file("out.mp4")));
}

TEST_F(FfmpegWords, AVideoItsDecoderRefusesIsReportedWithFfmpegsReason)
{
    const std::string video = folder.fileStd("refused.avi");
    ASSERT_TRUE(vfwtest::writeRefusedVideo(video));
    const CliResult result = runCli({"extract", QString::fromStdString(video), folder.file("frame"),
                                     "--from", "0", "--to", "1", "--format", "bmp"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError.toStdString(),
              "pictoreel-cli: cannot open " + video
                  + " as a video: not an AVI file, or no decoder for its video: the ffv1 decoder "
                    "would not start: Invalid data found when processing input.\n");
}

TEST_F(FfmpegWords, TheLogReachesStderrOnlyWhenAskedFor)
{
    const struct
    {
        const char *name;
        QStringList environment;
        bool refusedSound;
        const char *inLog; // on stderr; null: stderr holds nothing but our own failure line
    } cases[] = {
        {"off by default", {}, false, nullptr},
        {"off by default, refused", {}, true, nullptr},
        {"switched off", {"PICTOREEL_FFMPEG_LOG=0"}, true, nullptr},
        {"on", {"PICTOREEL_FFMPEG_LOG=1"}, false, "[libx264 @ "},
        {"errors", {"PICTOREEL_FFMPEG_LOG=error"}, true, "[pcm_s24le @ "},
        // An error is not shown below its level.
        {"fatal only", {"PICTOREEL_FFMPEG_LOG=fatal"}, true, nullptr},
        {"unknown level",
         {"PICTOREEL_FFMPEG_LOG=loud"},
         false,
         "PICTOREEL_FFMPEG_LOG=loud is not 1 or a level (quiet, panic, fatal, error, warning, "
         "info, verbose, debug, trace); FFmpeg's log stays off\n"},
    };
    for (const auto &row : cases) {
        // The list is built afresh for each row, so the sound option of one row does not carry
        // over into the next.
        QStringList arguments {"compose", "-o", folder.file("out.mp4")};
        if (row.refusedSound)
            arguments << "--sound" << folder.file("refused.wav");
        const CliResult result
            = runProgram(program, arguments << folder.file("red.bmp"), row.environment);
        EXPECT_EQ(result.exitCode, row.refusedSound ? 1 : 0) << row.name;
        // What the row expects is taken out of this copy of stderr, and the last check wants
        // nothing left. With a log expected, finding its text is enough and the rest is dropped,
        // since a log line holds an address after the @ that changes from run to run.
        QString ours = result.standardError;
        if (row.inLog) {
            EXPECT_TRUE(result.standardError.contains(QLatin1String(row.inLog)))
                << row.name << ": " << result.standardError.toStdString();
            ours.clear();
        } else if (row.refusedSound) {
            EXPECT_TRUE(ours.startsWith("pictoreel-cli: The sound of ")) << row.name;
            // Section 1 onwards is all that follows the first line break. A lone failure line
            // leaves an empty string, while a second line would stay and fail the check below.
            ours = ours.section(u'\n', 1);
        }
        EXPECT_EQ(ours.toStdString(), "") << row.name;
    }
}
