// Videos in containers other than AVI, opened through the AVIFile calls the player, the
// extractor and `info` make, against ffmpeg's own decoding from the start.

#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"
#include "vfw/frame_decoder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One way of writing a test video. ffmpeg picks the container from the extension in file, unless
// encoding names one with -f.
struct Fixture
{
    // Ends the name of the generated test, where gtest accepts only ASCII letters, digits and
    // underscores.
    const char *name;
    const char *file;
    // Goes into a shell command as it stands, so it can carry its own quoting and even a
    // redirection.
    const char *encoding; // ffmpeg's output options
};

// 96 x 64 test cards at 25 frames per second, key frames every 12 frames.
const Fixture fixtures[] = {
    {"H264BFramesMp4", "v.mp4", "-c:v libx264 -bf 3 -g 12 -pix_fmt yuv420p"},
    {"H264NegativeOffsetsMp4", "v.mp4", "-c:v libx264 -bf 3 -g 12 -movflags negative_cts_offsets"},
    {"H264VariableRateMp4", "v.mp4",
     "-c:v libx264 -bf 2 -g 12 -vf \"setpts='(N+N*N/20)/25/TB'\" -fps_mode passthrough"},
    // Fragments keep their tables outside the moov box: the scan on opening finds the frames.
    {"H264FragmentedMp4", "v.mp4", "-c:v libx264 -bf 2 -g 12 -movflags frag_keyframe+empty_moov"},
    {"H264OpenGopMkv", "v.mkv",
     "-c:v libx264 -bf 2 -x264-params open-gop=1:keyint=12:min-keyint=12:scenecut=0"},
    {"HevcMov", "v.mov",
     "-c:v libx265 -x265-params keyint=12:bframes=3:log-level=error -tag:v hvc1"},
    {"ProResMov", "v.mov", "-c:v prores_ks -profile:v 0"},
    {"Av1Mp4", "v.mp4", "-c:v libaom-av1 -cpu-used 8 -g 12 -crf 40"},
    {"Vp9Mkv", "v.mkv", "-c:v libvpx-vp9 -deadline realtime -g 12"},
    {"Vp8Webm", "v.webm", "-c:v libvpx -deadline realtime -g 12"},
    {"Av1Webm", "v.webm", "-c:v libaom-av1 -cpu-used 8 -g 12 -crf 40"},
    // Written to a pipe, Matroska gets no index of cues: the scan on opening stands in.
    {"Vp9MkvWithoutCues", "v.mkv", "-c:v libvpx-vp9 -deadline realtime -g 12 -f matroska - >"},
    {"Mpeg2Ts", "v.ts", "-c:v mpeg2video -bf 2 -g 12"},
    {"H264Ts", "v.ts", "-c:v libx264 -bf 3 -g 12"},
};

// The quoted path comes last in the command, after encoding and extra. An encoding that ends in "-
// >" therefore makes ffmpeg write to its standard output and the shell store that under the path.
// A failure is recorded with EXPECT and the path is returned all the same.
std::string makeVideo(const TempFolder &folder, const std::string &file,
                      const std::string &encoding, int frames = 60, const std::string &extra = "")
{
    const std::string path = folder.fileStd(QString::fromStdString(file));
    int status = 0;
    vfwtest::run("ffmpeg -v error -y -f lavfi -i testsrc=size=96x64:rate=25 -frames:v "
                     + std::to_string(frames) + " " + encoding + " " + extra + " '" + path + "'",
                 &status);
    EXPECT_EQ(status, 0) << "ffmpeg could not write " << path;
    return path;
}

// Frame after frame of the file's first video stream, decoded by ffmpeg from the start.
std::vector<std::vector<std::uint8_t>> sequentialFrames(const std::string &path, int width,
                                                        int height)
{
    // ffmpeg's output is one run of bytes without separators, so width and height must be those of
    // the decoded picture or the cuts fall in the wrong places. At 96 x 64 a frame takes 18432
    // bytes; a remainder shorter than a frame is dropped.
    const std::vector<std::uint8_t> all = vfwtest::ffmpegFrames(path);
    const std::size_t size = std::size_t(width) * std::size_t(height) * 3;
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t at = 0; at + size <= all.size(); at += size)
        frames.emplace_back(all.begin() + std::ptrdiff_t(at),
                            all.begin() + std::ptrdiff_t(at + size));
    return frames;
}

// Members are destroyed from the last to the first, so the frame decoder is closed before its
// stream and the stream before its file. Keep them in this order.
struct OpenedVideo
{
    vfwtest::FilePtr file;
    vfwtest::StreamPtr stream;
    vfwtest::GetFramePtr frames;
    vfw::AVISTREAMINFO info;
};

// A step that fails ends the opening and leaves the later pointers empty, so a check of frames
// covers the file and the stream as well.
OpenedVideo openVideo(const std::string &path)
{
    OpenedVideo video;
    video.file = vfwtest::openFile(path);
    if (!video.file)
        return video;
    video.stream = vfwtest::getStream(video.file.get(), vfw::streamtypeVIDEO);
    if (!video.stream)
        return video;
    vfw::AVIStreamInfo(video.stream.get(), &video.info, sizeof video.info);
    video.frames.reset(vfw::openTopDownFrames(video.stream.get(), 24));
    return video;
}

// Requests in an order that goes forward, back, to the first and the last frame.
std::vector<long> requestOrder(long count, unsigned seed)
{
    // The fixed seed repeats the same order on every run, so a failure can be reproduced. The
    // count must be at least 2 for the opening requests to lie within the video.
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> any(0, count - 1);
    std::vector<long> order {0, count - 1, count - 2, 1};
    while (order.size() < 200) {
        const long previous = order.back();
        // About a quarter of the requests step one frame on, a quarter go back by 1 to 20 frames,
        // and half jump anywhere. Steps are held at the first and last frame, which may repeat a
        // request.
        switch (random() % 4) {
        case 0:
            order.push_back(std::min(previous + 1, count - 1));
            break;
        case 1:
            order.push_back(std::max(previous - 1 - long(random() % 20), 0L));
            break;
        default:
            order.push_back(any(random));
        }
    }
    return order;
}

// Decodes the file both ways and compares frames in the order requestOrder gives. An ASSERT in
// here leaves only this function, so the calling test goes on after it.
void expectFramesAsFfmpeg(const std::string &path, const char *what)
{
    const OpenedVideo video = openVideo(path);
    ASSERT_TRUE(video.frames) << what << ": not opened";
    const int width = video.info.rcFrame.right;
    const int height = video.info.rcFrame.bottom;
    const auto expected = sequentialFrames(path, width, height);
    // Must hold before the loop, since the frame numbers are drawn from the expected count and
    // index both sides.
    ASSERT_EQ(long(video.info.dwLength), long(expected.size())) << what;
    int wrong = 0;
    for (long frame : requestOrder(long(expected.size()), 28)) {
        const void *dib = vfw::AVIStreamGetFrame(video.frames.get(), frame);
        ASSERT_NE(dib, nullptr) << what << ": frame " << frame;
        // Each differing frame is counted, but only the first three are reported one by one; the
        // total is checked after the loop.
        if (vfwtest::dibToBgr(dib) != expected[std::size_t(frame)] && ++wrong <= 3)
            ADD_FAILURE() << what << ": frame " << frame << " differs from ffmpeg's";
    }
    EXPECT_EQ(wrong, 0) << what;
}

class MediaFileContainer : public ::testing::TestWithParam<Fixture>
{
};

TEST_P(MediaFileContainer, GivesTheFramesFfmpegDecodesInOrder)
{
    TempFolder folder;
    expectFramesAsFfmpeg(makeVideo(folder, GetParam().file, GetParam().encoding), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Containers, MediaFileContainer, ::testing::ValuesIn(fixtures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MediaFile, AnEditListStartsTheFramesWhereItSays)
{
    TempFolder folder;
    const std::string source = makeVideo(folder, "source.mp4", "-c:v libx264 -bf 3 -g 12");
    // A copy from 0.5 s keeps the key frame before and an edit list that hides its frames.
    const std::string cut = folder.fileStd("cut.mp4");
    int status = 0;
    // At 25 frames a second 0.5 s falls between frame 12 (0.48 s) and frame 13 (0.52 s). Copying
    // without encoding can only start at a key frame, so the file holds more than it should show.
    vfwtest::run("ffmpeg -v error -ss 0.5 -i '" + source + "' -c copy '" + cut + "'", &status);
    ASSERT_EQ(status, 0);
    expectFramesAsFfmpeg(cut, "edit list");
    const OpenedVideo video = openVideo(cut);
    ASSERT_TRUE(video.frames);
    // Without this check a copy that had kept all 60 frames would pass the comparison and prove
    // nothing about the edit list.
    EXPECT_LT(video.info.dwLength, 60u);
}

// The coded pictures are copied unchanged and only the rotation differs, so every pixel of the
// upright frame must turn up again, exactly, at its new place.
TEST(MediaFile, TheDisplayMatrixTurnsTheFramesUpright)
{
    TempFolder folder;
    const std::string source = makeVideo(folder, "upright.mp4", "-c:v libx264 -qp 0", 5);
    const OpenedVideo upright = openVideo(source);
    ASSERT_TRUE(upright.frames);
    const auto reference = vfwtest::dibToBgr(vfw::AVIStreamGetFrame(upright.frames.get(), 2));
    for (int tag : {90, 180, 270}) {
        // The tag becomes a display matrix that turns the picture counter-clockwise.
        const int rotation = (360 - tag) % 360;
        // Named after the clockwise turn that the test expects: a tag of 90 gives 270, and a tag
        // of 270 gives 90.
        const std::string turned = folder.fileStd(QStringLiteral("turned%1.mp4").arg(rotation));
        int status = 0;
        vfwtest::run("ffmpeg -v error -i '" + source + "' -c copy -metadata:s:v:0 rotate="
                         + std::to_string(tag) + " '" + turned + "'",
                     &status);
        ASSERT_EQ(status, 0);
        const OpenedVideo video = openVideo(turned);
        ASSERT_TRUE(video.frames) << rotation;
        // A quarter turn swaps the sides of the 96 x 64 picture; a half turn keeps them.
        const int width = rotation == 180 ? 96 : 64;
        const int height = rotation == 180 ? 64 : 96;
        EXPECT_EQ(video.info.rcFrame.right, width) << rotation;
        EXPECT_EQ(video.info.rcFrame.bottom, height) << rotation;
        const auto frame = vfwtest::dibToBgr(vfw::AVIStreamGetFrame(video.frames.get(), 2));
        ASSERT_EQ(frame.size(), reference.size()) << rotation;
        // Each pixel lands where a clockwise turn puts it.
        int misplaced = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Finds the upright pixel (sx, sy) that belongs at (x, y). For 90 degrees the top
                // left corner (0, 0) comes from (0, 63), the bottom left of the upright picture;
                // for 270 it comes from (95, 0), the top right.
                int sx = 0, sy = 0;
                if (rotation == 90) {
                    sx = y;
                    sy = 63 - x;
                } else if (rotation == 180) {
                    sx = 95 - x;
                    sy = 63 - y;
                } else {
                    sx = 95 - y;
                    sy = x;
                }
                // The turned frame has rows of width pixels, the upright one always rows of 96.
                // The comparison with 0 makes each differing pixel count once, whatever memcmp
                // returns.
                misplaced += std::memcmp(&frame[std::size_t(y * width + x) * 3],
                                         &reference[std::size_t(sy * 96 + sx) * 3], 3)
                    != 0;
            }
        EXPECT_EQ(misplaced, 0) << rotation;
        // And as ffmpeg shows it, which turns it too.
        EXPECT_EQ(frame, sequentialFrames(turned, width, height)[2]) << rotation;
    }
}

TEST(MediaFile, BadFilesAreRefusedWithoutACrash)
{
    TempFolder folder;
    const std::string good = makeVideo(folder, "good.mp4", "-c:v libx264 -g 12");
    const std::vector<std::uint8_t> bytes = vfwtest::readBytes(good);
    // The index (moov) at the end is cut off.
    const std::string cut = folder.fileStd("cut.mp4");
    vfwtest::writeBytes(cut, {bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)});
    // A well-formed file that holds sound alone: having no video is reason enough to refuse it.
    const std::string sound = folder.fileStd("tone.mka");
    int status = 0;
    vfwtest::run("ffmpeg -v error -f lavfi -i sine=duration=0.2 -c:a flac '" + sound + "'",
                 &status);
    ASSERT_EQ(status, 0);
    const std::string junk = folder.fileStd("junk.mkv");
    vfwtest::writeBytes(junk, std::vector<std::uint8_t>(5000, 0x1A));
    for (const std::string &path : {cut, sound, junk}) {
        vfw::PAVIFILE file = nullptr;
        // The pointer has to stay null as well as the call fail, because openFile drops the result
        // code and judges by the pointer alone.
        EXPECT_NE(vfw::AVIFileOpen(&file, path.c_str(), vfw::OF_READ, nullptr), vfw::AVIERR_OK)
            << path;
        EXPECT_EQ(file, nullptr);
    }
}

} // namespace
