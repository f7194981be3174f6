#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"
#include "vfw/frame_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

using namespace vfw;
using namespace vfwtest;

namespace {

constexpr int width = 100, height = 60;
constexpr long frameCount = 40;
constexpr std::size_t frameBytes = std::size_t(width) * height * 3;

struct ReorderedFile
{
    const char *name;
    const char *videoOptions; // ffmpeg output options for the video stream
};

void PrintTo(const ReorderedFile &file, std::ostream *out)
{
    *out << file.name;
}

// Files whose frames leave the decoder in another order than they are stored, decoded on
// several threads: every frame must be the very frame ffmpeg decodes at that number, however
// it is reached.
class ReorderedFrames : public ::testing::TestWithParam<ReorderedFile>
{
protected:
    void SetUp() override
    {
        path = folder.fileStd("reordered.avi");
        int status = 0;
        run("ffmpeg -v error -f lavfi -i testsrc2=size=100x60:rate=25 -frames:v 40 "
                + std::string(GetParam().videoOptions) + " '" + path + "'",
            &status);
        ASSERT_EQ(status, 0);
        reference = ffmpegFrames(path);
        ASSERT_EQ(reference.size(), std::size_t(frameCount) * frameBytes);
        file = openFile(path);
        ASSERT_TRUE(file);
        video = getStream(file.get(), streamtypeVIDEO);
        ASSERT_TRUE(video);
        ASSERT_EQ(AVIStreamLength(video.get()), frameCount);
    }

    std::vector<std::uint8_t> referenceFrame(long i) const
    {
        const auto begin = reference.begin() + std::ptrdiff_t(std::size_t(i) * frameBytes);
        return {begin, begin + std::ptrdiff_t(frameBytes)};
    }

    void expectFrame(PGETFRAME frames, long i) const
    {
        const void *dib = AVIStreamGetFrame(frames, i);
        ASSERT_TRUE(dib) << "frame " << i;
        EXPECT_EQ(dibToBgr(dib), referenceFrame(i)) << "frame " << i;
    }

    TempFolder folder;
    std::string path;
    std::vector<std::uint8_t> reference;
    FilePtr file;
    StreamPtr video;
};

TEST_P(ReorderedFrames, SteppingGivesEveryFrameThenNothingPastTheEnd)
{
    GetFramePtr frames(AVIStreamGetFrameOpen(video.get(), nullptr));
    ASSERT_TRUE(frames);
    for (long i = 0; i < frameCount; ++i)
        expectFrame(frames.get(), i);
    EXPECT_EQ(AVIStreamGetFrame(frames.get(), frameCount), nullptr);
    // A decoder that has run dry starts again.
    expectFrame(frames.get(), 3);
    expectFrame(frames.get(), frameCount - 1);
}

TEST_P(ReorderedFrames, JumpsAnywhereThenSteppingOnStayExact)
{
    GetFramePtr frames(AVIStreamGetFrameOpen(video.get(), nullptr));
    ASSERT_TRUE(frames);
    // 11 and 23 come just before a key frame, 12 and 24 are key frames, 13 and 25 follow one.
    for (long start : {25L, 12L, 11L, 30L, 0L, 23L, 13L, 24L, 36L}) {
        for (long i = start; i < std::min(start + 4, frameCount); ++i)
            expectFrame(frames.get(), i);
    }
}

TEST_P(ReorderedFrames, EveryFrameInScrambledOrder)
{
    GetFramePtr frames(AVIStreamGetFrameOpen(video.get(), nullptr));
    ASSERT_TRUE(frames);
    for (long step = 0; step < frameCount; ++step)
        expectFrame(frames.get(), (step * 17 + 5) % frameCount);
}

// The layout the player draws: 32 bits, rows top-down, opaque.
TEST_P(ReorderedFrames, ThirtyTwoBitTopDownFramesHaveTheSamePixels)
{
    GetFramePtr frames(openTopDownFrames(video.get(), 32));
    ASSERT_TRUE(frames);
    for (long i : {0L, 1L, 2L, 20L, 13L, 14L}) {
        const void *dib = AVIStreamGetFrame(frames.get(), i);
        ASSERT_TRUE(dib) << "frame " << i;
        BITMAPINFOHEADER header;
        std::memcpy(&header, dib, sizeof header);
        EXPECT_EQ(header.biBitCount, 32);
        EXPECT_EQ(header.biHeight, -height);
        const auto *pixels = static_cast<const std::uint8_t *>(dib) + header.biSize;
        for (int p = 0; p < width * height; ++p)
            ASSERT_EQ(pixels[4 * p + 3], 0xFF) << "frame " << i << " pixel " << p;
        EXPECT_EQ(dibToBgr(dib), referenceFrame(i)) << "frame " << i;
    }
}

// A picture the caller keeps is never written over, so it can be passed to another thread
// without a copy; a buffer let go of is used again rather than a new one made every frame.
TEST_P(ReorderedFrames, HeldFramesStayIntactAndTheirBuffersAreReused)
{
    GetFramePtr frames(AVIStreamGetFrameOpen(video.get(), nullptr));
    ASSERT_TRUE(frames);
    const std::shared_ptr<const PackedDib> kept = frames->heldFrame(5);
    ASSERT_TRUE(kept);
    std::vector<long> order;
    for (long i = 6; i < frameCount; ++i)
        order.push_back(i);
    order.insert(order.end(), {2L, 30L, 0L, 5L});
    std::set<const std::uint8_t *> buffers;
    std::shared_ptr<const PackedDib> shown;
    for (long i : order) {
        // The frame shown is held while the next one is decoded, as in playback.
        std::shared_ptr<const PackedDib> next = frames->heldFrame(i);
        ASSERT_TRUE(next) << "frame " << i;
        EXPECT_EQ(dibToBgr(next->bytes.data()), referenceFrame(i)) << "frame " << i;
        buffers.insert(next->bytes.data());
        shown = std::move(next);
    }
    EXPECT_EQ(dibToBgr(kept->bytes.data()), referenceFrame(5));
    // Two buffers in turn besides the one kept (which frame 5 gives again at the end).
    buffers.erase(kept->bytes.data());
    EXPECT_EQ(buffers.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, ReorderedFrames,
    ::testing::Values(
        ReorderedFile {"h264_bframes", "-c:v libx264 -bf 2 -g 12 -sc_threshold 0 -pix_fmt yuv420p"},
        // Its B-frames after a key frame are shown before it and refer to the frames before.
        ReorderedFile {"mpeg4_open_gop", "-c:v mpeg4 -q:v 3 -bf 2 -g 12"},
        ReorderedFile {"mjpeg", "-c:v mjpeg -q:v 3"}),
    [](const auto &info) { return std::string(info.param.name); });

// Wanted layouts the decoder cannot give are refused when it is opened.
TEST(WantedLayout, OtherDepthsSizesAndCompressionsAreRefused)
{
    TempFolder folder;
    const std::string path = folder.fileStd("plain.avi");
    const PatternVideo pattern = makePattern(20, 10, 8, 3);
    writeUncompressed(path, pattern, 1, 10);
    FilePtr file = openFile(path);
    StreamPtr video = getStream(file.get(), streamtypeVIDEO);
    ASSERT_TRUE(video);
    struct Case
    {
        int bits, width, height;
        std::uint32_t compression;
        bool opens;
    };
    for (const Case &c :
         {Case {32, 20, -10, BI_RGB, true}, Case {24, 0, 0, BI_RGB, true},
          Case {16, 20, 10, BI_RGB, false}, Case {32, 21, 10, BI_RGB, false},
          Case {32, 20, 11, BI_RGB, false}, Case {32, 20, 10, BI_BITFIELDS, false}}) {
        BITMAPINFOHEADER wanted;
        wanted.biBitCount = std::uint16_t(c.bits);
        wanted.biWidth = c.width;
        wanted.biHeight = c.height;
        wanted.biCompression = c.compression;
        GetFramePtr frames(AVIStreamGetFrameOpen(video.get(), &wanted));
        EXPECT_EQ(bool(frames), c.opens) << c.bits << " bits " << c.width << "x" << c.height;
    }
}

// Plain frames of every depth come in the wanted layout with their own colours.
TEST(WantedLayout, PlainFramesOfEveryDepthAreConverted)
{
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        TempFolder folder;
        const std::string path = folder.fileStd("plain.avi");
        const PatternVideo pattern = makePattern(21, 7, bits, 3);
        writeUncompressed(path, pattern, 1, 10);
        FilePtr file = openFile(path);
        StreamPtr video = getStream(file.get(), streamtypeVIDEO);
        ASSERT_TRUE(video);
        BITMAPINFOHEADER wanted;
        wanted.biBitCount = 32;
        wanted.biHeight = -7;
        wanted.biWidth = 21;
        GetFramePtr frames(AVIStreamGetFrameOpen(video.get(), &wanted));
        ASSERT_TRUE(frames) << bits << " bits";
        for (int i : {2, 0, 1}) {
            const void *dib = AVIStreamGetFrame(frames.get(), i);
            ASSERT_TRUE(dib) << bits << " bits, frame " << i;
            EXPECT_EQ(static_cast<const BITMAPINFOHEADER *>(dib)->biBitCount, 32);
            EXPECT_EQ(dibToBgr(dib), pattern.bgr(i)) << bits << " bits, frame " << i;
        }
    }
}

} // namespace
