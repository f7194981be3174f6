// Real players read what we write: headless Chromium plays an MP4 and a WebM to the end and
// draws a frame into a canvas; GStreamer finds and decodes the streams of every container.

#include "tests/cli/run_cli.h"
#include "tests/media/media_sounds.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/vfw/media_tools.h"

#include <QByteArray>
#include <QImage>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

constexpr int width = 160;
constexpr int height = 120;
// One frame of packed 24-bit pixels is 57,600 bytes. A row is 480 bytes, a multiple of 4, so
// GStreamer's padding of rows to 4 bytes adds nothing and its frames can be compared directly with
// ffmpeg's. A width such as 161 would break that.
constexpr std::size_t frameBytes = std::size_t(width) * height * 3;

// Four pictures, five frames each at 10 frames a second: a two-second video.
class PlayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument differs from picture to picture, 0, 60, 120 and 180, so that a frame
        // can be matched to the picture it came from.
        for (int i = 0; i < 4; ++i) {
            const QString name = folder.file(QStringLiteral("p%1.png").arg(i));
            writePicture(gradientPicture(width, height, 60 * i), name);
            pictures << name + QStringLiteral(":5");
        }
        song = makeTone(folder.file(QStringLiteral("song.mp3")), 3, 44100, 2);
    }

    // The extra options go after the fixed ones and before the pictures. A failed run is recorded
    // with EXPECT, as ASSERT cannot be used in a function that returns a value, so the caller goes
    // on with the path either way.
    std::string compose(const QString &name, const QStringList &extra = {})
    {
        const QString output = folder.file(name);
        const CliResult result = runCli(
            QStringList {"compose", "--quiet", "--fps", "10", "--sound", song, "-o", output} + extra
            + pictures);
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        return output.toStdString();
    }

    TempFolder folder;
    QStringList pictures;
    QString song;
};

// The mean absolute difference per byte, from 0 for equal buffers to 255. Both buffers must hold
// at least size bytes, and size must not be 0, as the sum is divided by it.
double meanDifference(const std::uint8_t *a, const std::uint8_t *b, std::size_t size)
{
    double sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(size);
}

TEST_F(PlayersTest, ChromiumPlaysMp4AndWebmToTheEndAndDrawsTheFrameFfmpegDecodes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/deps installs it)";
    for (const char *name : {"play.mp4", "play.webm"}) {
        SCOPED_TRACE(name);
        const std::string video = compose(QString::fromLatin1(name));
        int status = 0;
        // At 10 frames a second, 0.55 s falls in the middle of frame 5, shown from 0.5 to 0.6 s.
        // That is the first frame of the second picture, and half a frame of slack on either side
        // absorbs small timing errors.
        const std::string answer = vfwtest::run(
            "timeout 40 python3 '" PICTOREEL_SOURCE_DIR "/tests/cli/browser_play.py' '"
                + folder.path().toStdString() + "' " + name + " 0.55",
            &status);
        // This has to stop the test, because parsing an answer that is not JSON would throw.
        ASSERT_EQ(status, 0) << answer;
        const nlohmann::json seen = nlohmann::json::parse(answer);
        // A missing "ended" counts as false. The answer is cut to 200 characters in the failure
        // message because it also carries a whole picture in base64.
        ASSERT_TRUE(seen.value("ended", false)) << answer.substr(0, 200);
        EXPECT_NEAR(seen["duration"].get<double>(), 2.0, 0.1);
        EXPECT_EQ(seen["width"], width);
        EXPECT_EQ(seen["height"], height);

        // The canvas holds the frame shown at its time as ffmpeg decodes it, and not the frames
        // of the other pictures.
        const QByteArray rgba
            = QByteArray::fromBase64(QByteArray::fromStdString(seen["rgba"].get<std::string>()));
        ASSERT_EQ(std::size_t(rgba.size()), std::size_t(width) * height * 4);
        std::vector<std::uint8_t> canvas;
        // The canvas gives RGBA, while the decoded frames are BGR, so red and blue change places
        // and alpha is dropped. The size check above keeps the reads inside the data.
        for (qsizetype i = 0; i < rgba.size(); i += 4)
            canvas.insert(
                canvas.end(),
                {std::uint8_t(rgba[i + 2]), std::uint8_t(rgba[i + 1]), std::uint8_t(rgba[i])});
        const std::vector<std::uint8_t> decoded = vfwtest::ffmpegFrames(video);
        // Four pictures of five frames make 20. The offsets of 5 and 10 frames used below rely on
        // this.
        ASSERT_EQ(decoded.size(), 20 * frameBytes);
        const double same
            = meanDifference(canvas.data(), decoded.data() + 5 * frameBytes, frameBytes);
        EXPECT_LT(same, 3.0);
        // Frame 0 belongs to the first picture and frame 10 to the third. The canvas must be over
        // four times nearer to frame 5 than to either, so a wrong picture cannot pass just because
        // the gradients are alike.
        EXPECT_LT(same * 4, meanDifference(canvas.data(), decoded.data(), frameBytes));
        EXPECT_LT(same * 4,
                  meanDifference(canvas.data(), decoded.data() + 10 * frameBytes, frameBytes));
    }
}

TEST_F(PlayersTest, GstreamerFindsAndDecodesEveryContainer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gst-discoverer-1.0")).isEmpty())
        GTEST_SKIP() << "GStreamer is not installed (scripts/deps installs it)";
    struct Row
    {
        const char *name;
        QStringList options;
        const char *video; // as gst-discoverer names it
        const char *audio;
    };
    const Row rows[] = {
        {"g.mp4", {}, "H.264", "MPEG-4 AAC"},
        {"g.mov", {}, "H.264", "MPEG-4 AAC"},
        {"g.mkv", {"--codec", "ffv1"}, "FFMpeg v1", "MPEG-4 AAC"},
        {"g.webm", {}, "VP9", "Opus"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string video = compose(QString::fromLatin1(row.name), row.options);
        int status = 0;
        const std::string found
            = vfwtest::run("timeout 20 gst-discoverer-1.0 '" + video + "'", &status);
        EXPECT_EQ(status, 0) << found;
        EXPECT_NE(found.find(row.video), std::string::npos) << found;
        EXPECT_NE(found.find(row.audio), std::string::npos) << found;
        // The text stops after the tenths, so any duration from 2.0 s to just under 2.1 s passes.
        EXPECT_NE(found.find("Duration: 0:00:02.0"), std::string::npos) << found;

        const std::string raw = folder.file(QStringLiteral("frames.raw")).toStdString();
        // Both streams are decoded, the video into a file of BGR frames and the sound into
        // nothing. Each branch has its own queue, so that one cannot hold up the other while the
        // pipeline starts.
        vfwtest::run("timeout 20 gst-launch-1.0 -q filesrc location='" + video
                         + "' ! decodebin name=d d. ! queue ! videoconvert ! "
                           "video/x-raw,format=BGR ! filesink location='"
                         + raw + "' d. ! queue ! audioconvert ! fakesink",
                     &status);
        EXPECT_EQ(status, 0);
        const std::vector<std::uint8_t> frames = vfwtest::readBytes(raw);
        const std::vector<std::uint8_t> reference = vfwtest::ffmpegFrames(video);
        // The raw file has no header, so its size alone tells that 20 whole frames of the right
        // dimensions came out.
        ASSERT_EQ(frames.size(), 20 * frameBytes);
        EXPECT_LT(meanDifference(frames.data(), reference.data(), frames.size()), 3.0);
    }
}

} // namespace
