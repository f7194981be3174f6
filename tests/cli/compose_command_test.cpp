/*
 * Runs the command line program as a separate process on small pictures and checks its exit code,
 * its messages and the video it wrote, decoded back into frames. The exit codes follow one scheme:
 * 0 for success, 1 for a run that fails, 2 for arguments that cannot be used, and 128 plus the
 * signal's number for a cancelled run. The fixture writes red.bmp (10 x 8) and quad.bmp (6 x 4)
 * before each test. Helpers make GIFs and tones, expectRuns() checks how long each picture lasts,
 * and RunningCompose serves the tests that must interfere while the output is being written.
 */
#include "compose/ordered_pool.h"
#include "tests/cli/run_cli.h"
#include "tests/compose/avi_oracle.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include "vfw/codecs.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <functional>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A GIF file of full-size frames, one solid colour each, on one global colour map; with
// delays, each frame gets its delay in hundredths of a second.
bool writeSolidGif(const QString &path, int width, int height, const std::vector<QRgb> &colours,
                   const std::vector<int> &delays = {})
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return false;
    // giflib wants a colour map whose size is a power of two, so there are four entries, and those
    // without a colour stay black. A frame's number is its colour index, so at most four frames
    // can be told apart.
    std::vector<GifColorType> entries(4);
    for (size_t i = 0; i < colours.size() && i < entries.size(); ++i)
        entries[i] = {GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
                      GifByteType(qBlue(colours[i]))};
    ColorMapObject *map = GifMakeMapObject(4, entries.data());
    // From here `written` carries the first failure along: later writes are skipped, but the map
    // is still freed and the file still closed.
    bool written = EGifPutScreenDesc(gif, width, height, 2, 0, map) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (size_t frame = 0; written && frame < colours.size(); ++frame) {
        // `delays` may be shorter than `colours`; frames past its end get no control block and so
        // no delay of their own.
        if (frame < delays.size()) {
            GraphicsControlBlock control {DISPOSAL_UNSPECIFIED, false, delays[frame],
                                          NO_TRANSPARENT_COLOR};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            // A graphics control block applies to the image that follows it, so it is written
            // before the frame's descriptor.
            written = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
        }
        written = written && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        // Every pixel of the frame is its index in the map: frame 2 is filled with 2 and shows the
        // third colour.
        std::fill(row.begin(), row.end(), GifPixelType(frame));
        for (int y = 0; written && y < height; ++y)
            written = EGifPutLine(gif, row.data(), width) == GIF_OK;
    }
    // EGifPutScreenDesc() keeps a copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    // The close stands first in the condition so that it happens after a failed write too; it also
    // releases `gif`.
    return EGifCloseFile(gif, &error) == GIF_OK && written;
}

// A 440 Hz tone of the given length, 8000 samples a second, made by ffmpeg.
bool writeTone(const QString &path, const QString &seconds)
{
    QProcess tone;
    tone.start("ffmpeg",
               {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=" + seconds, "-ar",
                "8000", "-c:a", "pcm_s16le", path});
    // When ffmpeg cannot be started, waitForFinished() gives false at once, so the tone counts as
    // not made.
    return tone.waitForFinished(30000) && tone.exitCode() == 0;
}

// Gives each test its own folder with the two pictures. A failed ASSERT in SetUp() keeps the test
// body from running without them.
class ComposeCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(solidPicture(10, 8, qRgb(255, 0, 0)).save(file("red.bmp")));
        ASSERT_TRUE(quadrantPicture(6, 4).save(file("quad.bmp")));
    }

    // Returns a full path, to which the tests append the program's own suffixes, such as ":2" for
    // a count or "@0.5" for seconds.
    QString file(const char *name) const { return folder.file(QString::fromLatin1(name)); }

    TempFolder folder;
};

} // namespace

TEST_F(ComposeCommandTest, WritesExactlyAtTheOutputWithTheLastPicturesSize)
{
    const QString output = file("out.video");

    // Without --size the last picture decides: quad.bmp makes the frames 6 x 4, and red.bmp is
    // scaled down from 10 x 8. The counts 2 and 1 make three frames.
    const CliResult result
        = runCli({"compose", "-o", output, file("red.bmp") + ":2", file("quad.bmp")});

    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.isEmpty()) << "no progress bar when stderr is no terminal";
    // The name is used as given: an ending that is not .avi gets none added.
    EXPECT_FALSE(QFile::exists(output + ".avi"));
    const std::vector<ProbedStream> probed = probeStreams(output);
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].codecName, "rawvideo");
    // A frame lasts a whole number of milliseconds, here 42, so the rate is 1000/42, which reduces
    // to 500/21, about 23.81 frames a second. The stored dwScale below is that same 42.
    EXPECT_EQ(probed[0].frameRate, "500/21");
    const std::vector<QImage> frames = decodeFrames(output, 6, 4);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(largestDifference(frames[0], solidPicture(6, 4, qRgb(255, 0, 0))), 0);
    EXPECT_EQ(largestDifference(frames[1], frames[0]), 0);
    EXPECT_EQ(largestDifference(frames[2], quadrantPicture(6, 4)), 0);
    const std::vector<StoredStream> stored = readStoredStreams(output);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].dwScale, 42u);
}

TEST_F(ComposeCommandTest, EveryGifFrameIsAPictureWithTheCount)
{
    ASSERT_TRUE(writeSolidGif(file("anim.gif"), 5, 3,
                              {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)}));
    const QString output = file("anim.avi");

    const CliResult result = runCli({"compose", "--quiet", "-o", output, file("anim.gif") + ":2"});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const std::vector<QImage> frames = decodeFrames(output, 5, 3);
    ASSERT_EQ(frames.size(), 6u);
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    // The count applies to each GIF frame, not to the GIF as a whole: 3 frames x 2 make 6. The
    // division i / 2 maps frames 0 and 1 to red, 2 and 3 to blue, 4 and 5 to white.
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(largestDifference(frames[i], solidPicture(5, 3, expected[i / 2])), 0) << i;
}

TEST_F(ComposeCommandTest, OptionsSetTheRunAndTheCompression)
{
    const QString output = file("options.avi");

    const CliResult result = runCli({"compose",
                                     "--fps",
                                     "25",
                                     "--size",
                                     "16x12",
                                     "--bits",
                                     "8",
                                     "--no-stretch",
                                     "--repeat",
                                     "2",
                                     "--codec",
                                     "mjpeg",
                                     "--quality",
                                     "90",
                                     "--keyframes",
                                     "5",
                                     "--datarate",
                                     "500",
                                     "-o",
                                     output,
                                     file("quad.bmp") + ":7",
                                     file("red.bmp")});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const std::vector<ProbedStream> probed = probeStreams(output);
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].codecName, "mjpeg");
    EXPECT_EQ(probed[0].width, 16);
    EXPECT_EQ(probed[0].height, 12);
    EXPECT_EQ(probed[0].frameRate, "25/1");
    // Unscaled, the 6 x 4 picture covers x 0 to 5 and y 0 to 3 of the 16 x 12 frame. The part
    // compared below starts at (10, 6), so it holds background alone; the tolerance is for the
    // loss of JPEG coding.
    const std::vector<QImage> frames = decodeFrames(output, 16, 12);
    // Two pictures of two frames each: --repeat 2 stands over the ":7" as well. With the 7 kept
    // there would be 9 frames.
    ASSERT_EQ(frames.size(), 4u);
    // Unscaled at the top-left on the picture's top-left colour (red).
    EXPECT_LT(largestDifference(frames[0].copy(10, 6, 6, 6), solidPicture(6, 6, qRgb(255, 0, 0))),
              24);
}

TEST_F(ComposeCommandTest, CodecNoneAndASoundFile)
{
    ASSERT_TRUE(writeTone(file("tone.wav"), "0.2"));
    const QString output = file("sound.avi");

    const CliResult result = runCli(
        {"compose", "--codec", "none", "--wave", file("tone.wav"), "-o", output, file("red.bmp")});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const std::vector<ProbedStream> probed = probeStreams(output);
    // Two streams, the video first and the sound second; the sound keeps the 8000 samples a second
    // of its file.
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_EQ(probed[0].codecName, "rawvideo");
    EXPECT_EQ(probed[1].codecName, "pcm_s16le");
    EXPECT_EQ(probed[1].sampleRate, 8000);
}

TEST_F(ComposeCommandTest, FailuresGiveTheWindowsMessageAndExitOne)
{
    struct Row
    {
        QStringList arguments;
        QString message;
    };
    // These arguments can be parsed, so the run fails with exit code 1 and not 2. Counts of 0 and
    // -3 are accepted one by one and refused because no frame remains; "0x5" is a well-formed
    // size, unlike the "10by3" of the usage errors.
    const std::vector<Row> rows = {
        {{"--wave", file("missing.wav"), file("red.bmp")},
         "pictoreel-cli: A disk error occurred while opening the audio file.\n"},
        {{file("red.bmp") + ":0", file("quad.bmp") + ":-3"},
         "pictoreel-cli: No bitmaps on the Bitmaps list.\nEvery picture has a count of 0 or less, "
         "so none gives a frame.\n"},
        // Too large for any frame, whatever the codec or container: the size and the limit.
        {{"--size", "100000x100000", "--codec", "none", file("red.bmp")},
         "pictoreel-cli: A frame of 100000 x 100000 pixels is larger than a video frame can be: "
         "at most 37748736 pixels (as 8192 x 4608) and 65536 on a side.\n"},
        {{"--size", "0x5", file("red.bmp")},
         "pictoreel-cli: The frame size 0 x 5 cannot be used: width and height must be at least "
         "1 pixel.\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const QString output = file("failed.avi");

        const CliResult result = runCli(QStringList {"compose", "-o", output} + row.arguments);

        EXPECT_EQ(result.exitCode, 1);
        // Compared as a whole, so a usage hint or any other extra line would fail the row too.
        EXPECT_EQ(result.standardError, row.message);
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(ComposeCommandTest, UnreadablePictureIsNamedAndExitsOne)
{
    QFile broken(file("broken.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The bytes begin with BM, the mark of a bitmap, but at 13 bytes the file is shorter than even
    // the 14-byte file header.
    broken.write("BM not really");
    // Closing writes the buffered bytes out, so the program started next finds them in the file.
    broken.close();

    const CliResult result = runCli({"compose", "-o", file("out.avi"), file("broken.bmp")});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.standardError.contains("broken.bmp")) << result.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file("out.avi")));
}

TEST_F(ComposeCommandTest, BadArgumentsExitTwoWithUsage)
{
    // Each row has one fault. Among the less plain ones, 101 is just past the top of the quality
    // scale, 99999999999 does not fit in 32 bits, and --no-stretch contradicts --fit pad although
    // either is accepted alone.
    const std::vector<QStringList> rows = {
        {"compose", "--fps", "0", "-o", file("x.avi"), file("red.bmp")},
        {"compose", file("red.bmp")}, // no output
        {"compose", "-o", file("x.avi")}, // no picture
        {"compose", "--bits", "3", "-o", file("x.avi"), file("red.bmp")}, // not a depth
        {"compose", "--quality", "101", "-o", file("x.avi"), file("red.bmp")},
        {"compose", "--codec", "nosuch", "-o", file("x.avi"), file("red.bmp")},
        {"compose", "--size", "10by3", "-o", file("x.avi"), file("red.bmp")},
        {"compose", "--fps", "fast", "-o", file("x.avi"), file("red.bmp")},
        {"compose", "-o", file("x.avi"), file("red.bmp") + ":99999999999"},
        {"compose", "--fit", "sideways", "-o", file("x.avi"), file("red.bmp")},
        {"compose", "--no-stretch", "--fit", "pad", "-o", file("x.avi"), file("red.bmp")},
    };
    for (const QStringList &arguments : rows) {
        SCOPED_TRACE(arguments.join(' ').toStdString());

        const CliResult result = runCli(arguments);

        EXPECT_EQ(result.exitCode, 2);
        // The reason, then where the usage is; not the whole help.
        const QStringList lines = result.standardError.split(u'\n', Qt::SkipEmptyParts);
        // An ASSERT, because lines[0] and lines[1] are read next and a shorter message would put
        // them out of range.
        ASSERT_EQ(lines.size(), 2) << result.standardError.toStdString();
        EXPECT_TRUE(lines[0].startsWith("pictoreel-cli: ")) << lines[0].toStdString();
        EXPECT_EQ(lines[1], "Run 'pictoreel-cli compose --help' for the options.");
        EXPECT_FALSE(QFile::exists(file("x.avi")));
    }
    // Depends on the --fps 0 row staying first in the table.
    EXPECT_EQ(runCli(rows[0]).standardError.split(u'\n').first(),
              "pictoreel-cli: --fps must be at least 1");
}

TEST_F(ComposeCommandTest, CodecIdsAreMatchedInAnyCase)
{
    const struct
    {
        const char *codec;
        const char *output;
        const char *probed;
    } rows[] = {{"RAW", "upper.avi", "rawvideo"}, {"H264", "upper.mp4", "h264"}};
    // The rows also differ in the output's ending, so upper-case ids are tried with both an AVI
    // and an MP4 file.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.codec);
        const CliResult result = runCli(
            {"compose", "--codec", row.codec, "-o", file(row.output), file("red.bmp") + ":2"});
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        QProcess probe;
        // With csv=p=0 ffprobe prints the bare value without a section name, so the trimmed output
        // is the codec's name.
        probe.start("ffprobe",
                    {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name",
                     "-of", "csv=p=0", file(row.output)});
        ASSERT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), row.probed);
    }
}

// A 40 x 20 picture in a 20 x 40 frame. pad: scaled by 1/2 to 20 x 10 at (0, 15), black
// above and below. crop: scaled by 2 to 80 x 40 at (-30, 0), so the frame shows the green
// middle only. topleft with --no-stretch is the same placement, so they go together.
TEST_F(ComposeCommandTest, FitPlacesALandscapePictureInAPortraitFrame)
{
    ASSERT_TRUE(bandPicture(40, 20).save(file("bands.bmp")));
    // The expected frame is built from a band picture drawn at 20 x 10, not from a scaled one, so
    // the scaling itself has to give exactly those pixels.
    QImage padded = solidPicture(20, 40, qRgb(0, 0, 0));
    for (int y = 15; y < 25; ++y)
        for (int x = 0; x < 20; ++x)
            padded.setPixel(x, y, bandPicture(20, 10).pixel(x, y - 15));
    // Unscaled, only the left 20 of the picture's 40 columns fit. Its 20 rows fill the upper half
    // of the frame, and the lower half takes the colour of the picture's top-left pixel, blue.
    QImage topLeft = solidPicture(20, 40, qRgb(0, 0, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            topLeft.setPixel(x, y, bandPicture(40, 20).pixel(x, y));
    const struct
    {
        QStringList options;
        QImage expected;
    } rows[] = {
        {{"--fit", "pad"}, padded},
        {{"--fit", "crop"}, solidPicture(20, 40, qRgb(0, 255, 0))},
        {{"--fit", "topleft"}, topLeft},
        {{"--no-stretch", "--fit", "topleft"}, topLeft},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.options.join(' ').toStdString());
        const QString output = file("fit.avi");

        const CliResult result = runCli(QStringList {"compose", "--size", "20x40"} + row.options
                                        + QStringList {"-o", output, file("bands.bmp")});

        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const std::vector<QImage> frames = decodeFrames(output, 20, 40);
        ASSERT_EQ(frames.size(), 1u);
        // An exact match can be asked for because the output is uncompressed when no codec is
        // given.
        EXPECT_EQ(largestDifference(frames[0], row.expected), 0);
        // The bars' edges where the formula puts them.
        if (row.options.contains("pad")) {
            // The bars are (40 - 10) / 2 = 15 rows high, so the picture takes rows 15 to 24; rows
            // 14 and 25 are the nearest black ones. Column 10 lies in the green band.
            EXPECT_EQ(frames[0].pixel(10, 14), qRgb(0, 0, 0));
            EXPECT_EQ(frames[0].pixel(10, 15), qRgb(0, 255, 0));
            EXPECT_EQ(frames[0].pixel(10, 24), qRgb(0, 255, 0));
            EXPECT_EQ(frames[0].pixel(10, 25), qRgb(0, 0, 0));
        }
        // Removed so that the next row cannot pass on the file this one left.
        QFile::remove(output);
    }
}

// The frames hold these runs of one picture each, in turn: a change of picture only where a
// run ends.
void expectRuns(const std::vector<QImage> &frames, const std::vector<int> &runs)
{
    int expected = 0;
    for (const int run : runs)
        expected += run;
    // Checked before any frame is indexed. A failed ASSERT here leaves this helper, not the test
    // that called it.
    ASSERT_EQ(int(frames.size()), expected);
    int start = 0;
    for (const int run : runs) {
        // For runs 2, 3, 2 the starts are 0, 2 and 5: frame 1 is compared with 0, frames 3 and 4
        // with 2, and frame 6 with 5.
        for (int i = start + 1; i < start + run; ++i) {
            EXPECT_EQ(largestDifference(frames[i], frames[start]), 0) << i;
        }
        // The first frame of a run must differ from the last one before it, so callers have to put
        // visibly different pictures next to each other.
        if (start > 0) {
            EXPECT_GT(largestDifference(frames[start], frames[start - 1]), 0) << start;
        }
        start += run;
    }
}

// Frames counted from seconds at the stream's real rate, or from each GIF frame's delay.
TEST_F(ComposeCommandTest, SecondsAndGifDelaysBecomeFrameCounts)
{
    // The delays are in hundredths, and 0 counts as 0.1 s. At 33 ms a frame the GIF's frames end
    // at 100, 130, 230 and 1230 ms, which is 3.03, 3.94, 6.97 and 37.27 frames. Rounded to 3, 4, 7
    // and 37, these ends give runs of 3, 1, 3 and 30.
    ASSERT_TRUE(writeSolidGif(
        file("timed.gif"), 6, 4,
        {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)}, {0, 3, 10, 100}));
    struct Row
    {
        QStringList arguments;
        std::vector<int> runs; // frames of each picture in turn
    };
    // What is rounded is where each picture ends, counted from the start, so errors do not add up.
    // The scale is the whole number of milliseconds a frame lasts: 1000 / 24 is 41.67, so 42, and
    // 0.1 s is 100 / 42 = 2.38 frames. Halves go to the even number, as 12.5 to 12 and 37.5 to 38.
    const std::vector<Row> rows = {
        // 0.5 s at 25: 12.5 -> 12 (even); @0 gives no frame; 1 s more ends at 37.5 -> 38.
        {{"--fps", "25", file("quad.bmp") + "@0.5", file("red.bmp") + "@0", file("red.bmp") + "@1"},
         {12, 26}},
        // 0.1 s at 24 (scale 42) is 2.38 frames: the ends 2.38, 4.76, 7.14 -> 2, 5, 7, not 3 x 2.
        {{"--fps", "24", file("quad.bmp") + "@0.1", file("red.bmp") + "@0.1",
          file("quad.bmp") + "@0.1"},
         {2, 3, 2}},
        // 0.05 s at 30 (scale 33) is 1.52 frames: the ends 1.52, 3.03, 4.55 -> 2, 3, 5.
        {{"--fps", "30", file("quad.bmp") + "@0.05", file("red.bmp") + "@0.05",
          file("quad.bmp") + "@0.05"},
         {2, 1, 2}},
        // Delays 0 (0.1 s), 0.03, 0.1 and 1 s at 30 (scale 33): 3, 1, 3, 30.
        {{"--fps", "30", "--gif-timing", file("timed.gif")}, {3, 1, 3, 30}},
        // A count or seconds given with the GIF stand over its delays.
        {{"--fps", "30", "--gif-timing", file("timed.gif") + ":2"}, {2, 2, 2, 2}},
        {{"--fps", "24", file("timed.gif")}, {1, 1, 1, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const QString output = file("timed.avi");
        // One fixed size lets every row be decoded alike; otherwise the last picture would set it,
        // and red.bmp is 10 x 8.
        const CliResult result
            = runCli(QStringList {"compose", "--size", "6x4", "-o", output} + row.arguments);
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const std::vector<QImage> frames = decodeFrames(output, 6, 4);
        expectRuns(frames, row.runs);
    }
}

TEST_F(ComposeCommandTest, MatchSoundSharesTheFramesOverTheSoundsLength)
{
    // 13 frames over three pictures are 4 each with one left over, and the first picture gets that
    // one. The ":1" on the last picture does not hold it to a single frame: it is its weight in
    // the sharing.
    ASSERT_TRUE(writeTone(file("tone.wav"), "1.3"));
    const QString output = file("matched.avi");

    // 1.3 s at 10 frames a second: 13 frames shared 1 : 1 : 1 -> 5, 4, 4.
    const CliResult result = runCli({"compose", "--fps", "10", "--size", "6x4", "--match-sound",
                                     "--wave", file("tone.wav"), "-o", output, file("red.bmp"),
                                     file("quad.bmp"), file("red.bmp") + ":1"});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const std::vector<QImage> frames = decodeFrames(output, 6, 4);
    ASSERT_EQ(frames.size(), 13u);
    const QImage red = solidPicture(6, 4, qRgb(255, 0, 0));
    // Red must appear exactly in frames 0 to 4 and 9 to 12. Comparing the two truth values also
    // fails when a frame of quad.bmp, 5 to 8, comes out red.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(largestDifference(frames[size_t(i)], red) == 0, i < 5 || i >= 9) << i;
}

// A GIF that keeps its own timing counts as one picture in the sharing, its frames keeping
// their relative delays inside its share.
TEST_F(ComposeCommandTest, MatchSoundGivesAGifTheShareOfOnePicture)
{
    // Split 1 : 1 : 2 : 2, the GIF's 7 frames are 1.17, 1.17, 2.33 and 2.33. The whole parts add
    // up to 6, and the seventh frame falls to the third picture of the GIF.
    ASSERT_TRUE(writeTone(file("tone.wav"), "2"));
    ASSERT_TRUE(writeSolidGif(
        file("steps.gif"), 6, 4,
        {qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0)}, {10, 10, 20, 20}));
    const QString output = file("shared.avi");
    // 20 frames for three pictures: 7, 7, 6. The GIF's 7 go 1 : 1 : 2 : 2 -> 1, 1, 3, 2.
    const CliResult result = runCli({"compose", "--fps", "10", "--size", "6x4", "--match-sound",
                                     "--gif-timing", "--wave", file("tone.wav"), "-o", output,
                                     file("red.bmp"), file("steps.gif"), file("quad.bmp")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // The GIF begins with green and ends with black, so its edges can be told from red.bmp before
    // it and quad.bmp after it.
    expectRuns(decodeFrames(output, 6, 4), {7, 1, 1, 3, 2, 6});
}

TEST_F(ComposeCommandTest, NaturalSortOrdersThePictures)
{
    ASSERT_TRUE(solidPicture(6, 4, qRgb(0, 0, 255)).save(file("img2.bmp")));
    ASSERT_TRUE(solidPicture(6, 4, qRgb(0, 255, 0)).save(file("img10.bmp")));
    // img10 is given first and also comes first in plain text order, so blue img2 in front shows
    // that 2 and 10 were compared as numbers. Without the option the order of the arguments stays.
    for (const bool natural : {true, false}) {
        const QString output = file("sorted.avi");
        QStringList arguments = {"compose", "-o", output, file("img10.bmp"), file("img2.bmp")};
        if (natural)
            arguments << "--sort"
                      << "natural";
        const CliResult result = runCli(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const std::vector<QImage> frames = decodeFrames(output, 6, 4);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(largestDifference(
                      frames[0], solidPicture(6, 4, natural ? qRgb(0, 0, 255) : qRgb(0, 255, 0))),
                  0);
    }
}

TEST_F(ComposeCommandTest, NewPictureFormatsAreRead)
{
    QImage withAlpha(6, 4, QImage::Format_ARGB32);
    // White but fully transparent: laid over black it must come out black, whereas a reader that
    // ignored the alpha would give white.
    withAlpha.fill(qRgba(255, 255, 255, 0));
    ASSERT_TRUE(withAlpha.save(file("clear.png")));
    ASSERT_TRUE(solidPicture(6, 4, qRgb(0, 255, 0)).save(file("green.webp"), "webp", 100));
    ASSERT_TRUE(solidPicture(6, 4, qRgb(0, 0, 255)).save(file("blue.tif")));
    const QString output = file("formats.avi");

    const CliResult result = runCli(
        {"compose", "-o", output, file("clear.png"), file("green.webp"), file("blue.tif")});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const std::vector<QImage> frames = decodeFrames(output, 6, 4);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(largestDifference(frames[0], solidPicture(6, 4, qRgb(0, 0, 0))), 0) << "over black";
    // WebP is allowed a difference of up to 2, while the PNG and TIFF pictures must match exactly.
    EXPECT_LE(largestDifference(frames[1], solidPicture(6, 4, qRgb(0, 255, 0))), 2);
    EXPECT_EQ(largestDifference(frames[2], solidPicture(6, 4, qRgb(0, 0, 255))), 0);
}

TEST_F(ComposeCommandTest, ACodecThatCannotTakeTheSizeIsRefusedBeforeAnyWork)
{
    const QString output = file("odd.avi");
    // The odd size arrives in two ways, from --size and, without it, from the picture itself. Both
    // must be refused with the same words.
    for (const QStringList &size : {QStringList {"--size", "321x241"}, QStringList {}}) {
        ASSERT_TRUE(solidPicture(321, 241, qRgb(1, 2, 3)).save(file("odd.bmp")));
        const CliResult result = runCli(QStringList {"compose", "--codec", "h264", "-o", output}
                                        + size + QStringList {file("odd.bmp")});
        EXPECT_EQ(result.exitCode, 1);
        // The two sizes offered are the nearest even ones below and above: 321 becomes 320 or 322,
        // 241 becomes 240 or 242.
        EXPECT_EQ(result.standardError,
                  "pictoreel-cli: H.264 needs an even width and height: 321 x 241 cannot be "
                  "used; 320 x 240 or 322 x 242 can.\n");
        EXPECT_FALSE(QFile::exists(output));
    }
}

// Uncompressed or not, a frame beyond what the AVI services take is refused with its size
// and the limit, before anything is written.
TEST_F(ComposeCommandTest, AFrameLargerThanAnyVideoFrameIsRefusedWithTheLimit)
{
    const QString output = file("huge.avi");
    ASSERT_TRUE(solidPicture(16, 16, qRgb(1, 2, 3)).save(file("small.bmp")));
    // 9000 x 5000 is 45000000 pixels, over the limit of 37748736, while each side is well under
    // 65536. It is therefore the pixel count that refuses it, for uncompressed and compressed
    // output alike.
    for (const char *codec : {"none", "raw", "mjpeg"}) {
        SCOPED_TRACE(codec);
        const CliResult result = runCli(
            {"compose", "--codec", codec, "--size", "9000x5000", "-o", output, file("small.bmp")});
        EXPECT_EQ(result.exitCode, 1);
        // The text starts after the first letter of "frame", so it matches with a capital or a
        // small f and with anything in front.
        EXPECT_TRUE(result.standardError.contains(
            "rame of 9000 x 5000 pixels is larger than a video frame can be: at most 37748736 "
            "pixels (as 8192 x 4608) and 65536 on a side."))
            << result.standardError.toStdString();
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(ComposeCommandTest, BadSecondsAndMixedArgumentsExitTwoNamingThem)
{
    const QString red = file("red.bmp");
    // The seconds fail in different ways: negative, not a number, written with an exponent, too
    // large, with seven decimals, or mixed with a count in either order.
    const std::vector<QStringList> rows = {
        {red + "@-1"},      {red + "@abc"},         {red + "@1e9"},
        {red + "@1000001"}, {red + "@0.1234567"},   {red + ":2@1"},
        {red + "@1:2"},     {"--match-sound", red}, // needs --wave
    };
    for (const QStringList &arguments : rows) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult result = runCli(QStringList {"compose", "-o", file("x.avi")} + arguments);
        EXPECT_EQ(result.exitCode, 2);
        // For a bad picture argument the message has to quote it. In the --match-sound row the
        // picture is fine and what is absent is --wave, so that option must be named.
        const QString named = arguments.last() == red ? QStringLiteral("--wave") : arguments.last();
        EXPECT_TRUE(result.standardError.contains(named)) << result.standardError.toStdString();
        EXPECT_FALSE(QFile::exists(file("x.avi")));
    }
}

TEST_F(ComposeCommandTest, CodecsJsonListsEachCompressorsRules)
{
    QProcess process;
    process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"), {"codecs", "--json"});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0);
    const auto list = nlohmann::json::parse(process.readAllStandardOutput().toStdString());
    ASSERT_TRUE(list.is_array());
    // Checked before list[0] is read, which needs an entry to be there.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0]["id"], "raw");
    bool sawH264 = false;
    for (const auto &codec : list) {
        ASSERT_TRUE(codec.contains("frameSize")) << codec.dump();
        EXPECT_EQ(codec["frameSize"]["pixelBits"], nlohmann::json({1, 4, 8, 24}));
        if (codec["id"] == "h264") {
            sawH264 = true;
            EXPECT_EQ(codec["frameSize"]["widthMultiple"], 2);
            EXPECT_EQ(codec["frameSize"]["heightMultiple"], 2);
            EXPECT_EQ(codec["frameSize"]["needs"], "an even width and height");
        }
    }
    // H.264 may be unavailable on a machine. Its absence from the list passes only if the codec
    // library does not find it here either.
    EXPECT_TRUE(sawH264 || !vfw::findCompressor("h264"));
}

TEST_F(ComposeCommandTest, ExtractDigitsPadsTheFrameNumbers)
{
    const QString video = file("three.avi");
    ASSERT_EQ(runCli({"compose", "-o", video, file("red.bmp") + ":3"}).exitCode, 0);
    // Both runs write to the same folder under different names, since without --digits the number
    // is not padded; neither can pass on the other's files.
    for (const auto &[digits, first] : {std::pair {QStringList {"--digits", "3"}, "walk_001.bmp"},
                                        std::pair {QStringList {}, "walk_1.bmp"}}) {
        const CliResult result
            = runCli(QStringList {"extract", video, "--from", "0", "--to", "3", "--format", "bmp"}
                     + digits + QStringList {file("walk")});
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        EXPECT_TRUE(QFile::exists(file(first))) << first;
    }
    // Left by the first run; the highest number is padded to three digits too.
    EXPECT_TRUE(QFile::exists(file("walk_003.bmp")));
    // Zero digits is an error in the arguments, hence exit code 2, although the video and the
    // range are the ones that worked above.
    EXPECT_EQ(runCli({"extract", video, "--from", "0", "--to", "3", "--format", "bmp", "--digits",
                      "0", file("walk")})
                  .exitCode,
              2);
}

namespace {

// A compose run in the background, stopped or disturbed once its output is being written.
class RunningCompose
{
public:
    explicit RunningCompose(const QStringList &arguments)
    {
        process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"), arguments);
        EXPECT_TRUE(process.waitForStarted());
    }
    // Waits until the temporary output beside `output` exists; false when the run ended first
    // or never started (waitForFinished() gives false at once for a process not running).
    bool waitForPartialOutput(const QString &output)
    {
        const QFileInfo target(output);
        // The name carries the process id, so it can be built only once the process is started:
        // for long.avi and process 4711 it is .long.avi.partial-4711, in the same folder.
        const QString partial = target.absolutePath() + "/." + target.fileName() + ".partial-"
            + QString::number(process.processId());
        while (!QFile::exists(partial)) {
            // waitForFinished(1) is also the pause between two looks, at most 1 ms. The state is
            // asked first because a process that is not running would otherwise keep the loop
            // going for ever.
            if (process.state() == QProcess::NotRunning || process.waitForFinished(1))
                return false;
        }
        return true;
    }
    CliResult finish()
    {
        EXPECT_TRUE(process.waitForFinished(60000));
        // A process killed by a signal or a crash has no exit code of its own and is reported as
        // -1, so no expected code can match it by accident.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Public because a test needs the process id to send it a signal.
    QProcess process;
};

} // namespace

TEST_F(ComposeCommandTest, SignalsCancelTheRunAndLeaveNothing)
{
    struct Row
    {
        int signal;
        int exitCode;
    };
    // The codes are 128 plus the signal's number: SIGINT is 2 and gives 130, SIGTERM is 15 and
    // gives 143. As finish() gives -1 for a killed process, they also show that the program caught
    // the signal and ended by itself.
    for (const Row row : {Row {SIGINT, 130}, Row {SIGTERM, 143}}) {
        SCOPED_TRACE(row.signal);
        const QString output = file("long.avi");
        // Frames that repeat cost almost nothing: long enough to be stopped halfway.
        RunningCompose run(
            {"compose", "--quiet", "--codec", "mjpeg", "-o", output, file("red.bmp") + ":5000000"});
        // What is streamed after the ASSERT is evaluated only when it fails, so finish() does not
        // wait for the long run on the normal path.
        ASSERT_TRUE(run.waitForPartialOutput(output)) << run.finish().standardError.toStdString();

        ::kill(pid_t(run.process.processId()), row.signal);
        const CliResult result = run.finish();

        EXPECT_EQ(result.exitCode, row.exitCode) << result.standardError.toStdString();
        EXPECT_EQ(result.standardError, "The video was not written: the run was cancelled.\n");
        // Hidden files are listed as well, since the partial output's name begins with a dot.
        // Nothing but the fixture's two pictures may remain.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList {"quad.bmp", "red.bmp"}));
    }
}

TEST_F(ComposeCommandTest, PictureFileChangedBeforeItsTurnStopsTheRunWithItsName)
{
    struct Row
    {
        const char *change;
        std::function<void(const QString &)> apply;
        const char *message;
    };
    // A missing file is told apart from one whose content changed. Cut to 20 bytes, the bitmap
    // ends inside its headers, which usually take 54; the third row keeps the name but holds no
    // picture at all.
    const Row rows[] = {
        {"deleted", [](const QString &path) { QFile::remove(path); }, "is gone"},
        {"truncated", [](const QString &path) { QFile(path).resize(20); }, "was changed"},
        {"replaced by text",
         [](const QString &path) {
             QFile text(path);
             // A failed ASSERT in here leaves this function only; the run is then still finished
             // and checked below.
             ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
             text.write("these are not pixels\n");
         },
         "was changed"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.change);
        // Written again for each row, because the row before has deleted or spoilt it.
        ASSERT_TRUE(quadrantPicture(6, 4).save(file("late.bmp")));
        const QString output = file("changed.avi");
        // The last picture's turn comes once the long first entry is written: the reading runs
        // at most two entries per worker ahead.
        QStringList arguments {"compose", "--quiet", "--codec",
                               "mjpeg",   "--size",  "10x8",
                               "-o",      output,    file("red.bmp") + ":300000"};
        // With 4 workers the reading gets at most 8 entries ahead of the first. The 10 added here
        // put late.bmp at place 11, out of reach until the long entry is done.
        for (int k = 0; k < 2 * compose::machineWorkerCount() + 2; ++k)
            arguments << file("red.bmp");
        // As the last picture it would also set the frame size, which is why --size is given
        // above.
        arguments << file("late.bmp");
        RunningCompose run(arguments);
        // The change must come after the run has begun; a file already broken at the start would
        // be refused as unreadable and not as changed.
        ASSERT_TRUE(run.waitForPartialOutput(output)) << run.finish().standardError.toStdString();

        row.apply(file("late.bmp"));
        const CliResult result = run.finish();

        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.standardError.contains(file("late.bmp") + " " + row.message))
            << result.standardError.toStdString();
        EXPECT_FALSE(QFile::exists(output));
        // Only partial files are searched for, because late.bmp itself remains in two of the rows
        // and is gone in the other.
        EXPECT_TRUE(
            QDir(folder.path()).entryList({".*partial*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(ComposeCommandTest, SummaryIsPrintedUnlessQuiet)
{
    QProcess process;
    process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"),
                  {"compose", "--fps", "25", "-o", file("sum.avi"), file("red.bmp") + ":50"});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0);
    // 50 frames at 25 a second last 40 ms each, which makes 2.00 seconds. The byte count is read
    // from the finished file, so the summary must state its final size.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              QStringLiteral("Wrote %1: 50 frames, 2.00 seconds, %2 bytes\n")
                  .arg(file("sum.avi"))
                  .arg(QFileInfo(file("sum.avi")).size()));

    // The same object can be started again because the first run has finished, and its output has
    // been read.
    process.start(QStringLiteral(PICTOREEL_BINARY_DIR "/cli/pictoreel-cli"),
                  {"compose", "--quiet", "-o", file("quiet.avi"), file("red.bmp")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}
