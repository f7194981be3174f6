/*
 * Synthetic frames are encoded to GIF, decoded again and compared with what went in: colours,
 * still pixels, delays, file size and the errors for unusable input. One generator supplies the
 * frames for all the tests. The first test passes the same bytes through two decoders, giflib in
 * this process and ffmpeg as a child process, and holds both results to one check, so ffmpeg must
 * be on the search path. Durations go in as seconds, while the decoded delays come back in
 * milliseconds.
 */
#include "imaging/animated_gif.h"
#include "imaging/error.h"
#include "imaging/gif_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The frame generator and the ffmpeg reader share this size: raw output has no header, so 80 x 60
// x 3 = 14400 bytes is all that marks where a frame ends.
constexpr int width = 80;
constexpr int height = 60;

// A still background of noise (which a careless ditherer makes shimmer), a square that moves
// across it and a patch that changes colour every frame.
std::vector<QImage> movingSquare(int count)
{
    QImage background(width, height, QImage::Format_RGB888);
    // A fixed seed with wrapping unsigned arithmetic gives the same noise on each run, so sizes
    // and PSNR values can be compared between runs.
    unsigned seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The top byte modulo 48 gives 0 to 47. The largest red is then 90 + 47 + 79 = 216, so
            // no channel passes 255.
            const int n = int(seed >> 24) % 48;
            background.setPixel(x, y, qRgb(90 + n + x, 120 + n, 60 + n + y));
        }
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage frame = background.copy();
        // The square moves 3 pixels a frame and wraps at the right edge: in frame 22 its columns
        // start at 66 and the last two are 0 and 1. Its rows, 20 to 35, stay clear of the patch in
        // rows 0 to 7.
        for (int y = 20; y < 36; ++y)
            for (int x = 0; x < 16; ++x)
                frame.setPixel((3 * i + x) % width, y, qRgb(230, 40 + 4 * x, 30 + 5 * y));
        for (int y = 0; y < 8; ++y)
            for (int x = 70; x < 80; ++x)
                frame.setPixel(x, y, qRgb((37 * i) % 256, (91 * i) % 256, 255 - (53 * i) % 256));
        frames.push_back(frame);
    }
    return frames;
}

// Every frame as ffmpeg shows it, one picture per frame of the file.
std::vector<QImage> ffmpegFrames(const QByteArray &gif, const TempFolder &folder)
{
    QFile file(folder.file("ffmpeg.gif"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif);
    // Closing flushes the data, so that ffmpeg reads the whole file.
    file.close();
    QProcess ffmpeg;
    // With passthrough ffmpeg neither repeats nor drops frames to keep a steady rate, which would
    // upset the frame count.
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-i", file.fileName(), "-fps_mode", "passthrough", "-f",
                  "rawvideo", "-pix_fmt", "rgb24", "-"});
    EXPECT_TRUE(ffmpeg.waitForFinished(30000));
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    std::vector<QImage> frames;
    const qsizetype size = qsizetype(width) * height * 3;
    // The image only wraps the bytes of raw, so it is copied before raw goes away. An incomplete
    // last frame is left out and shows up later as a wrong frame count.
    for (qsizetype at = 0; at + size <= raw.size(); at += size)
        frames.push_back(QImage(reinterpret_cast<const uchar *>(raw.constData() + at), width,
                                height, width * 3, QImage::Format_RGB888)
                             .copy());
    return frames;
}

// Checks a decoding against the source: close to each frame, and every pixel that the
// source keeps from one frame to the next kept exactly.
void expectFaithful(const std::vector<QImage> &decoded, const std::vector<QImage> &source,
                    double minimumPsnr, const char *decoder)
{
    // The loop indexes both lists by the same number, so a differing count ends this check here;
    // the calling test goes on.
    ASSERT_EQ(decoded.size(), source.size()) << decoder;
    for (std::size_t i = 0; i < source.size(); ++i) {
        EXPECT_GE(psnr(decoded[i], source[i]), minimumPsnr) << decoder << " frame " << i;
        if (i == 0)
            continue;
        // Each decoded frame is compared with the decoded frame before it, not with the source: a
        // still pixel may be a little off in colour, but must stay off by the same amount.
        int moved = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (source[i].pixel(x, y) == source[i - 1].pixel(x, y)
                    && decoded[i].pixel(x, y) != decoded[i - 1].pixel(x, y))
                    ++moved;
        EXPECT_EQ(moved, 0) << decoder << ": still pixels changed in frame " << i;
    }
}

std::vector<double> fifteenPerSecond(std::size_t count)
{
    return std::vector<double>(count, 1.0 / 15);
}

TEST(AnimatedGif, GiflibAndFfmpegDecodeTheFramesWithStillPixelsKept)
{
    const std::vector<QImage> frames = movingSquare(20);
    TempFolder folder;
    for (bool shared : {false, true}) {
        imaging::AnimatedGifOptions options;
        options.sharedPalette = shared;
        const QByteArray gif
            = imaging::encodeAnimatedGif(frames, fifteenPerSecond(frames.size()), options);
        std::vector<int> delays;
        const std::vector<QImage> giflib = imaging::decodeGifFrames(gif, &delays);
        const std::vector<QImage> ffmpeg = ffmpegFrames(gif, folder);
        expectFaithful(giflib, frames, shared ? 28 : 32, shared ? "giflib, shared" : "giflib");
        expectFaithful(ffmpeg, frames, shared ? 28 : 32, shared ? "ffmpeg, shared" : "ffmpeg");
        // Hundredths rounded on the running total: 7, 6, 7, 7, 6, 7 ...
        int total = 0;
        for (std::size_t i = 0; i < delays.size(); ++i) {
            total += delays[i];
            // Half a hundredth of a second is the most that rounding the running total can be off:
            // 70, 130, 200 against 66.7, 133.3, 200. Rounding each frame alone would give 140 at
            // the second frame and fail.
            EXPECT_NEAR(total, (i + 1) * 1000.0 / 15, 5) << i;
        }
        // A global colour table only with the shared palette; the loop for ever.
        EXPECT_EQ(bool(gif[10] & 0x80), shared);
        // The length is explicit because the data holds zeros. After the name come the block
        // length 3, the id 1 and a loop count of 0; the sixteenth byte is the literal's own
        // terminator, which serves as the block terminator.
        EXPECT_TRUE(gif.contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 16)));
    }
}

TEST(AnimatedGif, AFrameThatChangesNothingLengthensTheOneBefore)
{
    std::vector<QImage> frames = movingSquare(3);
    frames[1] = frames[0];
    const QByteArray gif
        = imaging::encodeAnimatedGif(frames, {0.1, 0.1, 0.1}, imaging::AnimatedGifOptions {});
    std::vector<int> delays;
    const std::vector<QImage> decoded = imaging::decodeGifFrames(gif, &delays);
    ASSERT_EQ(decoded.size(), 2u);
    // The repeated frame adds its 100 ms to the first, so the total stays 300 ms and decoded[1] is
    // the third source frame.
    EXPECT_EQ(delays, std::vector<int>({200, 100}));
    EXPECT_GE(psnr(decoded[1], frames[2]), 32);
}

TEST(AnimatedGif, ASizeTargetIsMetWithinFivePercentOrRefused)
{
    const std::vector<QImage> frames = movingSquare(24);
    const std::vector<double> durations = fifteenPerSecond(frames.size());
    const qsizetype full
        = imaging::encodeAnimatedGif(frames, durations, imaging::AnimatedGifOptions {}).size();
    for (double share : {0.9, 0.7}) {
        imaging::AnimatedGifOptions options;
        options.maxBytes = (long long)(full * share);
        const QByteArray gif = imaging::encodeAnimatedGif(frames, durations, options);
        EXPECT_LE(gif.size(), options.maxBytes) << share;
        // The lower bound catches an encoder that meets the target by giving up far more quality
        // than needed; the frame count below catches one that drops frames.
        EXPECT_GE(gif.size(), 0.95 * double(options.maxBytes)) << share;
        EXPECT_EQ(imaging::decodeGifFrames(gif).size(), frames.size()) << share;
    }
    imaging::AnimatedGifOptions tiny;
    // Out of reach: 24 image descriptors of 10 bytes each already take 240 bytes.
    tiny.maxBytes = 100;
    try {
        imaging::encodeAnimatedGif(frames, durations, tiny);
        FAIL() << "a 100-byte GIF of 24 frames was accepted";
    } catch (const pictoreel::Error &error) {
        EXPECT_NE(std::string(error.what()).find("cannot be made as small as 100 bytes"),
                  std::string::npos)
            << error.what();
    }
}

TEST(AnimatedGif, UnusableFramesAreRefused)
{
    const std::vector<QImage> frames = movingSquare(2);
    const struct
    {
        std::vector<QImage> frames;
        std::vector<double> durations;
        const char *message;
    } cases[] = {
        {{}, {}, "there are no frames"},
        {{frames[0], frames[1].scaled(40, 30)}, {0.1, 0.1}, "the frames differ in size"},
        {frames, {0.1}, "every frame needs a duration"},
        {{QImage()}, {0.1}, "does not fit a GIF"},
    };
    for (const auto &row : cases) {
        try {
            imaging::encodeAnimatedGif(row.frames, row.durations, {});
            // Unlike FAIL, this does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << row.message << ": accepted";
        } catch (const pictoreel::Error &error) {
            EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos)
                << error.what();
        }
    }
}

} // namespace
