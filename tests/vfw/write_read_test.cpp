#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vfw;
using namespace vfwtest;

namespace {

struct DepthCase
{
    int bits;
    int width;
    int height;
};

class UncompressedRoundTrip : public ::testing::TestWithParam<DepthCase>
{
};

TEST_P(UncompressedRoundTrip, FramesFormatAndRateComeBackAsWritten)
{
    const DepthCase c = GetParam();
    TempFolder folder;
    const std::string path = folder.fileStd("round.avi");
    const PatternVideo video = makePattern(c.width, c.height, c.bits, 5);
    writeUncompressed(path, video, 42, 1000);

    FilePtr file = openFile(path);
    ASSERT_TRUE(file);
    StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
    ASSERT_TRUE(stream);
    AVISTREAMINFO info;
    ASSERT_EQ(AVIStreamInfo(stream.get(), &info, sizeof info), AVIERR_OK);
    EXPECT_EQ(info.dwScale, 42u);
    EXPECT_EQ(info.dwRate, 1000u);
    EXPECT_EQ(info.dwLength, 5u);
    EXPECT_EQ(info.rcFrame.right, c.width);
    EXPECT_EQ(info.rcFrame.bottom, c.height);
    EXPECT_EQ(AVIStreamLength(stream.get()), 5);

    long formatSize = 0;
    ASSERT_EQ(AVIStreamReadFormat(stream.get(), 0, nullptr, &formatSize), AVIERR_OK);
    std::vector<std::uint8_t> format(static_cast<std::size_t>(formatSize));
    ASSERT_EQ(AVIStreamReadFormat(stream.get(), 0, format.data(), &formatSize), AVIERR_OK);
    EXPECT_EQ(format, video.formatBlock()) << "the colour table is kept";

    std::vector<std::uint8_t> sample(video.frames[0].size());
    long bytes = 0, samples = 0;
    ASSERT_EQ(
        AVIStreamRead(stream.get(), 3, 1, sample.data(), long(sample.size()), &bytes, &samples),
        AVIERR_OK);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(sample, video.frames[3]);

    GetFramePtr frames(AVIStreamGetFrameOpen(stream.get(), nullptr));
    ASSERT_TRUE(frames);
    for (int i : {0, 1, 2, 4, 3, 0}) {
        const void *dib = AVIStreamGetFrame(frames.get(), i);
        ASSERT_TRUE(dib) << "frame " << i;
        EXPECT_EQ(dibToBgr(dib), video.bgr(i)) << "frame " << i;
    }
    EXPECT_EQ(AVIStreamGetFrame(frames.get(), 5), nullptr) << "past the end";

    EXPECT_EQ(probe(path, "v:0", "nb_read_frames"), "5");
    EXPECT_EQ(probe(path, "v:0", "r_frame_rate"), "500/21");
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 5; ++i) {
        const std::vector<std::uint8_t> frame = video.bgr(i);
        all.insert(all.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(ffmpegFrames(path), all);
}

INSTANTIATE_TEST_SUITE_P(Depths, UncompressedRoundTrip,
                         ::testing::Values(DepthCase {1, 100, 20}, DepthCase {4, 33, 17},
                                           DepthCase {8, 64, 48}, DepthCase {16, 30, 10},
                                           DepthCase {24, 37, 21}, DepthCase {32, 16, 16}),
                         [](const auto &info) { return std::to_string(info.param.bits) + "bits"; });

} // namespace
