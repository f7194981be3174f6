/*
 * Checks that AVI files larger than one RIFF part are split into further parts and still read back
 * whole, through the AVI services and through ffmpeg. The fixture lowers the part limit for every
 * test here, so pattern videos of under 300 KB cross several breaks while a tiny one crosses none.
 * Each test writes into its own temporary folder, looks for chunk tags in the raw bytes to see
 * which layout was chosen, and where parts were split compares the decoded contents with the
 * source.
 */
#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

using namespace vfw;
using namespace vfwtest;

namespace {

// Files past the RIFF part limit continue in "AVIX" parts; the limit is lowered here so that
// a few hundred kilobytes behave as files of many gigabytes.
class OpenDml : public ::testing::Test
{
protected:
    void SetUp() override { setRiffPartLimit(64 * 1024); }
    // The limit outlives the fixture object, so it is put back for the tests that follow. gtest
    // runs this even after a failed assertion.
    void TearDown() override { setRiffPartLimit(defaultRiffPartLimit); }

    static bool contains(const std::string &path, const std::string &text)
    {
        const std::vector<std::uint8_t> bytes = readBytes(path);
        return std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos;
    }
};

TEST_F(OpenDml, FilesPastThePartLimitGoOnInExtendedParts)
{
    TempFolder folder;
    const std::string path = folder.fileStd("long.avi");
    // A frame takes 48 * 3 * 32 = 4608 bytes, so 60 frames make 276480, more than four times the
    // 65536 byte limit.
    const PatternVideo video = makePattern(48, 32, 24, 60);
    writeUncompressed(path, video, 1, 25);
    EXPECT_TRUE(contains(path, "AVIX"));
    EXPECT_TRUE(contains(path, "indx"));
    EXPECT_TRUE(contains(path, "ix00"));

    FilePtr file = openFile(path);
    ASSERT_TRUE(file);
    StreamPtr stream = getStream(file.get(), streamtypeVIDEO);
    EXPECT_EQ(AVIStreamLength(stream.get()), 60);
    GetFramePtr frames(AVIStreamGetFrameOpen(stream.get(), nullptr));
    // About 14 frames fit in 64 KiB, so 13, 14 and 15 lie around the first break. Going from 59
    // back to 30 crosses breaks in reverse.
    for (int i : {0, 13, 14, 15, 59, 30}) {
        const void *dib = AVIStreamGetFrame(frames.get(), i);
        ASSERT_TRUE(dib);
        EXPECT_EQ(dibToBgr(dib), video.bgr(i)) << "frame " << i;
    }
    EXPECT_EQ(probe(path, "v:0", "nb_read_frames"), "60");
    EXPECT_EQ(ffmpegFrames(path), allFrames(video));
}

TEST_F(OpenDml, SmallFilesStayPlainAvi)
{
    TempFolder folder;
    const std::string path = folder.fileStd("short.avi");
    // Three frames of 768 bytes stay far below the limit, so only the old style index is expected.
    writeUncompressed(path, makePattern(16, 16, 24, 3), 1, 25);
    EXPECT_FALSE(contains(path, "AVIX"));
    EXPECT_FALSE(contains(path, "indx"));
    EXPECT_TRUE(contains(path, "idx1"));
}

TEST_F(OpenDml, SavedSoundAndVideoSurviveThePartBreaks)
{
    TempFolder folder;
    const std::string wave = folder.fileStd("sound.wav");
    // The sound lasts 2.4 seconds, as do 60 frames at 25 per second, so both streams run through
    // all the parts.
    run("ffmpeg -v error -f lavfi -i sine=sample_rate=8000 -t 2.4 -c:a pcm_s16le '" + wave + "'");
    const PatternVideo video = makePattern(48, 32, 24, 60);
    writeUncompressed(folder.fileStd("source.avi"), video, 1, 25);
    FilePtr source = openFile(folder.fileStd("source.avi"));
    FilePtr sound = openFile(wave);
    StreamPtr streams[] = {getStream(source.get(), 0), getStream(sound.get(), 0)};
    PAVISTREAM list[] = {streams[0].get(), streams[1].get()};
    const std::string output = folder.fileStd("saved.avi");
    ASSERT_EQ(AVISaveV(output.c_str(), nullptr, nullptr, 2, list, nullptr), AVIERR_OK);
    EXPECT_TRUE(contains(output, "AVIX"));
    EXPECT_EQ(ffmpegFrames(output), allFrames(video));
    // The comparison is wrapped in EXPECT_TRUE because EXPECT_EQ would print both sound tracks on
    // a mismatch.
    EXPECT_TRUE(run("ffmpeg -v error -i '" + output + "' -map 0:a -f s16le -")
                == run("ffmpeg -v error -i '" + wave + "' -f s16le -"));
}

} // namespace
