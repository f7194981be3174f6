/*
 * Has ffmpeg write small AVI files, reads them through the AVIFile calls and compares the result
 * with ffmpeg's own decoding of the same file. The parameterised test runs once per codec row and
 * covers stream properties, pictures in forward and jumping order, and sound. The other test
 * damages the key frame on disk while the file is open, to tell whether the decoder carries on
 * from its present state or starts again.
 */
#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vfw;
using namespace vfwtest;

namespace {

struct MadeFile
{
    // Also becomes the test name's suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    const char *videoOptions; // ffmpeg output options for the video stream
    bool exact; // our frames equal ffmpeg's own decoding
};

// gtest finds this overload by argument lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const MadeFile &file, std::ostream *out)
{
    *out << file.name;
}

class FfmpegMadeFile : public ::testing::TestWithParam<MadeFile>
{
};

// Every frame and every sound sample of a file written by ffmpeg comes back as ffmpeg reads it.
TEST_P(FfmpegMadeFile, ReadsBackFrameForFrameWithItsSound)
{
    const MadeFile made = GetParam();
    TempFolder folder;
    const std::string path = folder.fileStd("made.avi");
    int status = 0;
    run(std::string("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi "
                    "-i sine=frequency=500:sample_rate=11025 -t 1.2 ")
            + made.videoOptions + " -c:a pcm_s16le '" + path + "'",
        &status);
    ASSERT_EQ(status, 0);

    FilePtr file = openFile(path);
    ASSERT_TRUE(file);
    StreamPtr video = getStream(file.get(), streamtypeVIDEO);
    StreamPtr audio = getStream(file.get(), streamtypeAUDIO);
    ASSERT_TRUE(video);
    ASSERT_TRUE(audio);
    AVISTREAMINFO info;
    AVIStreamInfo(video.get(), &info, sizeof info);
    // Only the quotient is fixed: 10/1 and 1000/100 are both 10 frames a second.
    EXPECT_EQ(info.dwRate / info.dwScale, 10u);
    EXPECT_EQ(info.rcFrame.right, 64);
    EXPECT_EQ(info.rcFrame.bottom, 48);

    const std::vector<std::uint8_t> reference = ffmpegFrames(path);
    const std::size_t frameBytes = 64 * 48 * 3;
    const long frameCount = AVIStreamLength(video.get());
    // Besides checking the frame count, this keeps the slices of reference taken below within its
    // bounds.
    ASSERT_EQ(std::size_t(frameCount) * frameBytes, reference.size());
    GetFramePtr frames(AVIStreamGetFrameOpen(video.get(), nullptr));
    ASSERT_TRUE(frames);
    // A failed ASSERT inside the lambda leaves only the lambda, so the loops go on and report each
    // bad frame.
    const auto check = [&](long i) {
        const void *dib = AVIStreamGetFrame(frames.get(), i);
        ASSERT_TRUE(dib) << "frame " << i;
        const std::vector<std::uint8_t> ours = dibToBgr(dib);
        // A frame takes 64 * 48 * 3 = 9216 bytes, so frame 3 is bytes 27648 up to 36864.
        const std::vector<std::uint8_t> theirs(reference.begin() + std::ptrdiff_t(i * frameBytes),
                                               reference.begin()
                                                   + std::ptrdiff_t((i + 1) * frameBytes));
        if (made.exact)
            EXPECT_EQ(ours, theirs) << "frame " << i;
        else
            EXPECT_GT(psnr(ours, theirs), 40.0) << "frame " << i;
    };
    for (long i = 0; i < frameCount; ++i)
        check(i);
    // After the forward pass, jumps both ways, including the last frame followed by the first,
    // show that a frame does not depend on the one asked for before it.
    for (long i : {7L, 2L, frameCount - 1, 0L, 5L})
        check(i);

    AVIStreamInfo(audio.get(), &info, sizeof info);
    // 16-bit mono: one sample is 2 bytes, which is also why the buffer below holds samples * 2.
    EXPECT_EQ(info.dwSampleSize, 2u);
    const long samples = AVIStreamLength(audio.get());
    std::vector<std::uint8_t> sound(std::size_t(samples) * 2);
    long bytes = 0, read = 0;
    ASSERT_EQ(
        AVIStreamRead(audio.get(), 0, samples, sound.data(), long(sound.size()), &bytes, &read),
        AVIERR_OK);
    EXPECT_EQ(read, samples);
    // ffmpeg writes the sound as bare 16-bit little-endian samples with no header, so the two can
    // be compared byte for byte.
    const std::string expected = run("ffmpeg -v error -i '" + path + "' -map 0:a -f s16le -");
    EXPECT_EQ(std::string(sound.begin(), sound.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, FfmpegMadeFile,
    ::testing::Values(MadeFile {"raw_bgr24", "-c:v rawvideo -pix_fmt bgr24", true},
                      MadeFile {"raw_pal8", "-c:v rawvideo -pix_fmt pal8", true},
                      MadeFile {"raw_rgb555", "-c:v rawvideo -pix_fmt rgb555le", true},
                      MadeFile {"mjpeg", "-c:v mjpeg -q:v 3", true},
                      MadeFile {"ffv1", "-c:v ffv1", true},
                      MadeFile {"huffyuv", "-c:v huffyuv -pix_fmt rgb24", true},
                      MadeFile {"utvideo", "-c:v utvideo -pix_fmt gbrp", true},
                      MadeFile {"mpeg4", "-c:v mpeg4 -q:v 3 -g 4", true},
                      MadeFile {"mpeg4_bframes", "-c:v mpeg4 -q:v 3 -bf 2 -g 6", true},
                      MadeFile {"h264", "-c:v libx264 -bf 0 -g 5 -pix_fmt yuv420p", true},
                      MadeFile {"h264_bframes", "-c:v libx264 -g 5 -pix_fmt yuv420p", true},
                      MadeFile {"msvideo1", "-c:v msvideo1", true},
                      MadeFile {"cinepak", "-c:v cinepak", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Offset of the data of the first video chunk, found by walking the bytes.
std::size_t firstVideoChunk(const std::vector<std::uint8_t> &bytes)
{
    const char *begin = reinterpret_cast<const char *>(bytes.data());
    const std::string_view text(begin, bytes.size());
    // Searching from the movi list on skips any equal bytes in the headers; the 8 added steps over
    // the chunk's id and size, 4 bytes each.
    const std::size_t movi = text.find("movi");
    return text.find("00dc", movi) + 8;
}

// Stepping forward continues the running decoder: once the key frame's bytes are destroyed on
// disk, the following frames still decode, while a jump back must read them again.
TEST(FrameStepping, ForwardStepsNeverGoBackToTheKeyFrame)
{
    TempFolder folder;
    const std::string path = folder.fileStd("one key.avi");
    int status = 0;
    // Two seconds at 10 frames a second is 20 frames, well under the key frame interval of 100, so
    // the later frames build on frame 0.
    run("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=10 -t 2 -c:v mpeg4 -q:v 2 -g 100 '"
            + path + "'",
        &status);
    ASSERT_EQ(status, 0);
    const std::vector<std::uint8_t> reference = ffmpegFrames(path);
    const std::size_t frameBytes = 64 * 48 * 3;
    const auto referenceFrame = [&](long i) {
        return std::vector<std::uint8_t>(reference.begin() + std::ptrdiff_t(i * frameBytes),
                                         reference.begin() + std::ptrdiff_t((i + 1) * frameBytes));
    };

    FilePtr file = openFile(path);
    StreamPtr video = getStream(file.get(), streamtypeVIDEO);
    GetFramePtr frames(AVIStreamGetFrameOpen(video.get(), nullptr));
    ASSERT_TRUE(frames);
    ASSERT_TRUE(AVIStreamIsKeyFrame(video.get(), 0));
    ASSERT_FALSE(AVIStreamIsKeyFrame(video.get(), 5));
    for (long i = 0; i <= 5; ++i)
        ASSERT_TRUE(AVIStreamGetFrame(frames.get(), i));
    // Taken before the damage for the comparison at the end. Asking for it also moves the decoder
    // back to frame 3, which makes frame 4 the next forward step.
    const std::vector<std::uint8_t> frame3 = dibToBgr(AVIStreamGetFrame(frames.get(), 3));

    std::vector<std::uint8_t> bytes = readBytes(path);
    const std::size_t key = firstVideoChunk(bytes);
    // Only picture data is overwritten; the chunk's id and size stay, so the file's structure
    // still holds.
    std::memset(bytes.data() + key, 0, 200);
    writeBytes(path, bytes);

    // Must start at 4, right after the last frame asked for: any other start could need the key
    // frame, whose bytes are now gone.
    for (long i = 4; i <= 12; ++i) {
        const void *dib = AVIStreamGetFrame(frames.get(), i);
        ASSERT_TRUE(dib) << "frame " << i;
        EXPECT_GT(psnr(dibToBgr(dib), referenceFrame(i)), 40.0) << "frame " << i;
    }
    // Going from 12 back to 3 needs the key frame again. No picture or a different one shows that
    // it was read from the damaged file; an equal one would mean it came from somewhere else.
    const void *again = AVIStreamGetFrame(frames.get(), 3);
    EXPECT_TRUE(!again || dibToBgr(again) != frame3) << "a jump back decodes from the key frame";
}

} // namespace
