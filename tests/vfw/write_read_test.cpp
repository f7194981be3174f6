/*
 * Writes small AVI files and checks that frames, format and timing survive being read back.
 * Uncompressed video goes through a parameterised test over several bit depths, which reads raw
 * samples, decodes frames and compares both with the generated pattern, then has ffmpeg decode the
 * same file as an independent check. The 16-bit mask and RLE8 tests build their format block by
 * hand and share a helper that writes one frame, closes the file and decodes it again. Pixels are
 * compared as top-down BGR, although the bitmaps store their bottom row first.
 */
#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vfw;
using namespace vfwtest;

namespace {

// One bit depth with a picture size; the sizes are picked in the table below so that some rows
// need padding.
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
    // Scale 42 and rate 1000 mean 1000 / 42 frames per second, or 42 ms a frame, a rate that is
    // not a whole number.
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

    // The size is asked for first with a null buffer, then the block is read. The comparison
    // covers the header and, at low depths, the palette after it.
    long formatSize = 0;
    ASSERT_EQ(AVIStreamReadFormat(stream.get(), 0, nullptr, &formatSize), AVIERR_OK);
    std::vector<std::uint8_t> format(static_cast<std::size_t>(formatSize));
    ASSERT_EQ(AVIStreamReadFormat(stream.get(), 0, format.data(), &formatSize), AVIERR_OK);
    EXPECT_EQ(format, video.formatBlock()) << "the colour table is kept";

    // Reads the stored bytes of frame 3 without decoding, so row padding and row order have to
    // match as well. The buffer is sized from frame 0.
    std::vector<std::uint8_t> sample(video.frames[0].size());
    long bytes = 0, samples = 0;
    ASSERT_EQ(
        AVIStreamRead(stream.get(), 3, 1, sample.data(), long(sample.size()), &bytes, &samples),
        AVIERR_OK);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(sample, video.frames[3]);

    GetFramePtr frames(AVIStreamGetFrameOpen(stream.get(), nullptr));
    ASSERT_TRUE(frames);
    // The order goes forward, skips frame 3, steps back to it and returns to the start, so a
    // decoder that only works in sequence would fail.
    for (int i : {0, 1, 2, 4, 3, 0}) {
        const void *dib = AVIStreamGetFrame(frames.get(), i);
        ASSERT_TRUE(dib) << "frame " << i;
        EXPECT_EQ(dibToBgr(dib), video.bgr(i)) << "frame " << i;
    }
    EXPECT_EQ(AVIStreamGetFrame(frames.get(), 5), nullptr) << "past the end";

    EXPECT_EQ(probe(path, "v:0", "nb_read_frames"), "5");
    // 1000 / 42 reduced by their common factor 2.
    EXPECT_EQ(probe(path, "v:0", "r_frame_rate"), "500/21");
    EXPECT_EQ(ffmpegFrames(path), allFrames(video));
}

// Rows are padded to 4 bytes: 100 pixels at 1 bit take 13 bytes and are stored in 16, 33 at 4 bits
// take 17 in 20, and 37 at 24 bits take 111 in 112. The other three widths need no padding.
INSTANTIATE_TEST_SUITE_P(Depths, UncompressedRoundTrip,
                         ::testing::Values(DepthCase {1, 100, 20}, DepthCase {4, 33, 17},
                                           DepthCase {8, 64, 48}, DepthCase {16, 30, 10},
                                           DepthCase {24, 37, 21}, DepthCase {32, 16, 16}),
                         [](const auto &info) { return std::to_string(info.param.bits) + "bits"; });

} // namespace

namespace {

// Writes one frame in the given format and decodes it again: the packed DIB, or nothing.
std::vector<std::uint8_t> firstFrameAfterWriting(const std::string &path,
                                                 const std::vector<std::uint8_t> &format,
                                                 const void *frame, std::size_t size)
{
    {
        // The inner block ends the writing before the file is opened again. Locals are destroyed
        // in reverse order, so the stream goes before its file.
        FilePtr file = openFile(path, OF_WRITE | OF_CREATE);
        AVISTREAMINFO info;
        info.fccType = streamtypeVIDEO;
        info.dwScale = 1;
        info.dwRate = 5;
        PAVISTREAM created = nullptr;
        // EXPECT is used rather than ASSERT, because a fatal assertion returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ(AVIFileCreateStream(file.get(), &created, &info), AVIERR_OK);
        StreamPtr stream(created);
        EXPECT_EQ(AVIStreamSetFormat(stream.get(), 0, format.data(), long(format.size())),
                  AVIERR_OK);
        EXPECT_EQ(
            AVIStreamWrite(stream.get(), 0, 1, frame, long(size), AVIIF_KEYFRAME, nullptr, nullptr),
            AVIERR_OK);
    }
    FilePtr file = openFile(path);
    StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
    GetFramePtr frames(AVIStreamGetFrameOpen(stream.get(), nullptr));
    // A missing decoder and a missing frame both lead to the empty result, which callers test for.
    const void *dib = frames ? AVIStreamGetFrame(frames.get(), 0) : nullptr;
    if (!dib)
        return {};
    const auto *header = static_cast<const BITMAPINFOHEADER *>(dib);
    const auto *bytes = static_cast<const std::uint8_t *>(dib);
    // The frame is copied because the pointer belongs to the decoder, which is gone once this
    // function returns. The length is header, palette and pixels: 40 + 0 + 24 = 64 bytes for a 4x2
    // picture at 24 bits. It depends on biClrUsed and biSizeImage being filled in.
    return {bytes, bytes + header->biSize + 4 * header->biClrUsed + header->biSizeImage};
}

TEST(VideoTiming, FramesAndMillisecondsFollowScaleAndRate)
{
    TempFolder folder;
    writeUncompressed(folder.fileStd("timed.avi"), makePattern(8, 8, 24, 30), 42, 1000);
    FilePtr file = openFile(folder.fileStd("timed.avi"));
    StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
    EXPECT_EQ(AVIStreamStart(stream.get()), 0);
    // Each frame lasts 42 ms, so frame 10 starts at 420 and frame 29 at 29 * 42 = 1218.
    EXPECT_EQ(AVIStreamSampleToTime(stream.get(), 10), 420);
    EXPECT_EQ(AVIStreamSampleToTime(stream.get(), 29), 1218);
    EXPECT_EQ(AVIStreamTimeToSample(stream.get(), 420), 10);
    // 461 ms still falls within frame 10, which lasts until 462, so the conversion rounds down
    // here.
    EXPECT_EQ(AVIStreamTimeToSample(stream.get(), 461), 10);
    EXPECT_EQ(AVIStreamTimeToSample(stream.get(), 462), 11);
    // A null stream is answered with -1 instead of a time.
    EXPECT_EQ(AVIStreamSampleToTime(nullptr, 1), -1);
}

TEST(Bitfields, SixteenBitFramesWithMasksComeOutAt24Bits)
{
    TempFolder folder;
    const std::string path = folder.fileStd("565.avi");
    BITMAPINFOHEADER header;
    header.biWidth = 4;
    header.biHeight = 2;
    header.biBitCount = 16;
    header.biCompression = BI_BITFIELDS;
    // Two rows of 4 pixels at 2 bytes each; 8 bytes a row need no padding.
    header.biSizeImage = 16;
    // The masks for red, green and blue, in that order, follow directly after the header in the
    // format block.
    const std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    std::vector<std::uint8_t> format(sizeof header + sizeof masks);
    std::memcpy(format.data(), &header, sizeof header);
    std::memcpy(format.data() + sizeof header, masks, sizeof masks);
    // Bottom row: red, green, blue, white; top row: black.
    const std::uint16_t pixels[8] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0, 0, 0, 0};
    const std::vector<std::uint8_t> decoded
        = firstFrameAfterWriting(path, format, pixels, sizeof pixels);
    ASSERT_FALSE(decoded.empty());
    const void *dib = decoded.data();
    EXPECT_EQ(static_cast<const BITMAPINFOHEADER *>(dib)->biBitCount, 24);
    // Top row first, in BGR order: four black pixels, then red, green, blue and white. Full 5-bit
    // and 6-bit values must widen to 255, so a plain shift, which turns 31 into 248, would not
    // pass.
    const std::vector<std::uint8_t> expected
        = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    EXPECT_EQ(dibToBgr(dib), expected);
}

TEST(RunLength, Rle8FramesDecodeWithTheirColourTable)
{
    TempFolder folder;
    const std::string path = folder.fileStd("rle.avi");
    BITMAPINFOHEADER header;
    header.biWidth = 4;
    header.biHeight = 2;
    header.biBitCount = 8;
    header.biCompression = BI_RLE8;
    header.biClrUsed = 4;
    // RGBQUAD starts with blue, so colours 1, 2 and 3 are blue, green and red. Only these four
    // entries are stored, as biClrUsed says.
    const RGBQUAD colours[4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
    std::vector<std::uint8_t> format(sizeof header + sizeof colours);
    std::memcpy(format.data(), &header, sizeof header);
    std::memcpy(format.data() + sizeof header, colours, sizeof colours);
    // Bottom row: two of colour 1, two of colour 2; top row: four of colour 3; end of bitmap.
    const std::uint8_t frame[] = {2, 1, 2, 2, 0, 0, 4, 3, 0, 0, 0, 1};
    const std::vector<std::uint8_t> decoded
        = firstFrameAfterWriting(path, format, frame, sizeof frame);
    ASSERT_FALSE(decoded.empty());
    const void *dib = decoded.data();
    // The row coded last comes out first: four red pixels, then two blue and two green.
    const std::vector<std::uint8_t> expected
        = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0};
    EXPECT_EQ(dibToBgr(dib), expected);
    // ffmpeg must decode the same file to the same pixels, which checks the written file apart
    // from this library's own decoder.
    EXPECT_EQ(ffmpegFrames(path), expected);
}

} // namespace
