/*
 * Makes small media files with ffmpeg, runs the built program's info command on them through a
 * shell and compares what it prints. Successful runs are checked by their JSON, in full for an AVI
 * file and by its telling parts for an MP4. Failing runs are checked by their exit code and by the
 * exact line on stderr. The test files live in a TempFolder local to each test, so no test depends
 * on another's files.
 */
#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

namespace {

using vfwtest::run;

const std::string cli = std::string(PICTOREEL_BINARY_DIR) + "/cli/pictoreel-cli";

TEST(InfoCommand, PrintsEveryStreamAsJson)
{
    TempFolder folder;
    const std::string path = folder.fileStd("info.avi");
    // One second at 5 frames a second and 8000 samples a second gives the lengths 5 and 8000
    // expected below.
    run("ffmpeg -v error -f lavfi -i testsrc=size=32x24:rate=5 -f lavfi -i "
        "sine=sample_rate=8000 -t 1 -c:v mjpeg -c:a pcm_s16le '"
        + path + "'");
    // Starting at -1 keeps the check for 0 from passing if the run leaves the status unset.
    int status = -1;
    const std::string json = run(cli + " info --json '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    // The size 2304 is 32 x 24 pixels of 3 bytes, and 16000 bytes a second is 8000 samples of 2
    // bytes. The keys stand in alphabetical order, and the comparison is byte for byte down to the
    // line break.
    EXPECT_EQ(json,
              "{\"streams\":[{\"format\":{\"bitcount\":24,\"clrused\":0,\"compression\":\"MJPG\","
              "\"height\":24,\"sizeimage\":2304,\"width\":32},\"frame\":[0,0,32,24],"
              "\"handler\":\"MJPG\",\"index\":0,\"length\":5,\"rate\":5,\"samplesize\":0,"
              "\"scale\":1,\"start\":0,\"type\":\"vids\"},{\"format\":{\"avgbytespersec\":16000,"
              "\"bitspersample\":16,\"blockalign\":2,\"channels\":1,\"formattag\":1,"
              "\"samplespersec\":8000},\"frame\":[0,0,0,0],\"handler\":\"0x00000001\",\"index\":1,"
              "\"length\":8000,\"rate\":8000,\"samplesize\":2,\"scale\":1,\"start\":0,"
              "\"type\":\"auds\"}]}\n");
}

TEST(InfoCommand, OtherContainersGiveTheirCodecRateRotationAndColours)
{
    TempFolder folder;
    const std::string made = folder.fileStd("made.mp4");
    const std::string path = folder.fileStd("phone.mp4");
    int status = -1;
    // The first pass encodes, and the second copies the streams unchanged and adds the rotation
    // tag. Joined by &&, they give one status that covers both.
    run("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=30 -f lavfi -i sine -t 2 -c:v "
        "libx264 -pix_fmt yuv420p -color_primaries bt709 -color_trc bt709 -colorspace bt709 "
        "-color_range tv -c:a aac '"
            + made + "' && ffmpeg -v error -i '" + made + "' -c copy -metadata:s:v:0 rotate=90 '"
            + path + "'",
        &status);
    ASSERT_EQ(status, 0);
    const std::string json = run(cli + " info --json '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    // Two seconds at 30 frames a second are 60 frames. The picture is stored 64 x 48 but reported
    // upright as 48 x 64, and the tag rotate=90 comes back as a rotation of 270.
    EXPECT_NE(json.find("\"video\":{\"codec\":\"h264\",\"colour\":{\"primaries\":\"bt709\","
                        "\"range\":\"tv\",\"space\":\"bt709\",\"transfer\":\"bt709\"},"
                        "\"container\":\"mov,mp4,m4a,3gp,3g2,mj2\",\"duration\":2.0,"
                        "\"frames\":60,\"height\":64,\"rate\":30.0,\"rotation\":270,"
                        "\"sound\":\"aac\",\"width\":48}"),
              std::string::npos)
        << json;
    // The mean rate as the stream's rate, upright size as its frame.
    EXPECT_NE(json.find("\"frame\":[0,0,48,64]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"length\":60,\"rate\":30,"), std::string::npos) << json;
}

// Failures are said in the command line's one form: the program's name, the message with
// the error box's full stop, exit 1.
TEST(InfoCommand, FilesItCannotReadAreNamedWithTheReason)
{
    TempFolder folder;
    const std::string missing = folder.fileStd("none.avi");
    const std::string notAvi = folder.fileStd("text.avi");
    vfwtest::writeBytes(notAvi, std::vector<std::uint8_t>(64, 'x'));
    const struct
    {
        std::string file;
        std::string reason;
    } cases[] = {
        {missing, "the file could not be opened"},
        {notAvi, "the file is corrupt or not in a recognised format"},
    };
    const std::string junk = folder.fileStd("junk.mkv");
    // These are the same 64 bytes as in text.avi, so the name's ending is what leads to the other
    // message.
    vfwtest::writeBytes(junk, std::vector<std::uint8_t>(64, 'x'));
    const std::string sound = folder.fileStd("tone.ogg");
    run("ffmpeg -v error -f lavfi -i sine -t 0.2 '" + sound + "'");
    for (const auto &c : cases) {
        int status = -1;
        // The order of the redirections matters: stderr is first sent to the captured output, then
        // stdout alone is thrown away. The other way round, both would be lost.
        const std::string said = run(cli + " info '" + c.file + "' 2>&1 >/dev/null", &status);
        EXPECT_EQ(status, 1) << c.file;
        EXPECT_EQ(said, "pictoreel-cli: cannot read " + c.file + ": " + c.reason + ".\n");
    }
    // These two are kept apart from the cases above because their message has another wording,
    // "cannot open ... as a video".
    const struct
    {
        std::string file;
        std::string reason;
    } others[] = {
        {junk, "Invalid data found when processing input"},
        {sound, "it holds no video stream"},
    };
    for (const auto &c : others) {
        int status = -1;
        const std::string said = run(cli + " info '" + c.file + "' 2>&1 >/dev/null", &status);
        EXPECT_EQ(status, 1) << c.file;
        EXPECT_EQ(said,
                  "pictoreel-cli: cannot open " + c.file + " as a video: " + c.reason + ".\n");
    }
}

} // namespace
