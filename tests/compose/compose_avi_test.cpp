/*
 * Runs the compose step through ComposeFixture, with scripted answers for the save dialog and the
 * compression choice, and checks the AVI files it leaves. A test sets up the host, the compression
 * and the settings, calls createAvi or createAviError, then reads the result back with the probes
 * from avi_oracle. The recorded dialogs and progress positions show how far a run got. Tests of
 * failing runs also check that no output file stays behind.
 */
#include "imaging/error.h"
#include "tests/compose/avi_oracle.h"
#include "tests/compose/compose_fixture.h"
#include "tests/support/test_pictures.h"

#include <QDir>

namespace {

bool isVideo(const StoredStream &stream)
{
    return stream.fccType == vfw::streamtypeVIDEO;
}

// The bitmap info header stored as the video format.
vfw::BITMAPINFOHEADER frameHeader(const StoredStream &stream)
{
    vfw::BITMAPINFOHEADER header;
    EXPECT_GE(stream.format.size(), sizeof header);
    // The format block may carry a palette after the header, so just the leading part is copied.
    // The copy also avoids reading the structure straight from a byte buffer.
    if (stream.format.size() >= sizeof header)
        std::memcpy(&header, stream.format.data(), sizeof header);
    return header;
}

// "num/den" as checked against dwRate / dwScale.
bool rateIs(const std::string &rate, std::uint32_t dwRate, std::uint32_t dwScale)
{
    const auto slash = rate.find('/');
    if (slash == std::string::npos)
        return false;
    const long long num = std::stoll(rate.substr(0, slash));
    const long long den = std::stoll(rate.substr(slash + 1));
    // The fractions are compared by cross multiplication, because a tool may report the rate
    // reduced: 500/21 matches 1000/42, as 500 x 42 and 21 x 1000 are both 21,000. Text without a
    // slash does not match.
    return num * dwScale == den * dwRate;
}

} // namespace

using ComposeAviTest = ComposeFixture;

TEST_F(ComposeAviTest, CountsTwoZeroThreeWriteFiveKeyFramesInOrder)
{
    const std::vector<QImage> pictures
        = {solidPicture(16, 12, qRgb(255, 0, 0)), solidPicture(16, 12, qRgb(0, 255, 0)),
           solidPicture(16, 12, qRgb(0, 0, 255))};

    // The counts belong to the pictures by position: red twice, green not at all, blue three
    // times, so five frames in total.
    createAvi(pictures, {2, 0, 3}, settingsFor(16, 12));

    EXPECT_EQ(host.dialogTitles, QStringList {"Save AVI File"});
    EXPECT_EQ(
        host.dialogFilters,
        QStringList {"AVI Files|*.avi|MP4 video|*.mp4|Matroska video|*.mkv|WebM video|*.webm"});
    EXPECT_EQ(host.progressMaximum, 5);
    // The bar starts at 0, moves on once per frame and goes back to 0 at the end of the run.
    EXPECT_EQ(host.progressPositions, (std::vector<int> {0, 1, 2, 3, 4, 5, 0}));

    const std::vector<ProbedStream> probed = probeStreams(outputName());
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].codecType, "video");
    EXPECT_EQ(probed[0].codecName, "rawvideo");
    EXPECT_EQ(probed[0].width, 16);
    EXPECT_EQ(probed[0].height, 12);
    // The frame time is kept in whole milliseconds: 1000 / 24 is 41.67, stored as 42.
    EXPECT_TRUE(rateIs(probed[0].frameRate, 1000, 42)) << probed[0].frameRate;

    const std::vector<QImage> frames = decodeFrames(outputName(), 16, 12);
    const QRgb expected[]
        = {qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255)};
    ASSERT_EQ(frames.size(), 5u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(largestDifference(frames[i], solidPicture(16, 12, expected[i])), 0)
            << "frame " << i;

    const std::vector<StoredStream> stored = readStoredStreams(outputName());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(isVideo(stored[0]));
    EXPECT_EQ(stored[0].dwScale, 42u);
    EXPECT_EQ(stored[0].dwRate, 1000u);
    EXPECT_EQ(stored[0].dwLength, 5u);
    EXPECT_EQ(stored[0].frameRight, 16);
    EXPECT_EQ(stored[0].frameBottom, 12);
    const vfw::BITMAPINFOHEADER header = frameHeader(stored[0]);
    EXPECT_EQ(header.biWidth, 16);
    EXPECT_EQ(header.biHeight, 12);
    EXPECT_EQ(header.biBitCount, 24);
    // A row of 16 pixels takes 48 bytes, already a multiple of 4, so 12 rows make 576 bytes
    // without padding.
    EXPECT_EQ(header.biSizeImage, 48u * 12u);
    ASSERT_EQ(stored[0].samples.size(), 5u);
    // Bottom-up BGR rows: the first bytes of the last frame are pure blue.
    EXPECT_EQ(stored[0].samples[4].size(), 576u);
    EXPECT_EQ(stored[0].samples[4][0], 255);
    EXPECT_EQ(stored[0].samples[4][1], 0);
    EXPECT_EQ(stored[0].samples[4][2], 0);
}

TEST_F(ComposeAviTest, ChosenNameGetsAviAppendedUnlessItEndsWithIt)
{
    const struct
    {
        const char *chosen;
        const char *written;
    } rows[] = {
        {"clip", "clip.avi"},   {"clip.avi", "clip.avi"},     {"OUT.AVI", "OUT.AVI"},
        {"a.b.avi", "a.b.avi"}, {"clip.mp4", "clip.mp4.avi"}, {"avi", "avi.avi"},
        {".avi", ".avi.avi"}, // a name that is only the extension is no name
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.chosen);
        const QString written = folder.file(QLatin1String(row.written));
        // Several rows lead to the same file, as "clip" and "clip.avi" do. Without the removal,
        // the file of an earlier row could make a later one pass.
        QFile::remove(written);
        host.chosenName = folder.file(QLatin1String(row.chosen));
        createAvi({solidPicture(8, 8, qRgb(1, 2, 3))}, {1}, settingsFor(8, 8));
        EXPECT_EQ(probeStreams(written).size(), 1u);
        // The other half of the rule: a name that already ends in .avi, in either case, must not
        // get a second one.
        EXPECT_FALSE(QFileInfo::exists(written + QStringLiteral(".avi")));
    }
}

TEST_F(ComposeAviTest, CancelledSaveDialogWritesNothingAndResetsTheProgressBar)
{
    // An empty optional stands for a dialog that was cancelled.
    host.chosenName.reset();

    createAvi({solidPicture(8, 8, qRgb(1, 2, 3))}, {3}, settingsFor(8, 8));

    EXPECT_EQ(host.dialogTitles.size(), 1);
    // The compression choice comes after the save dialog, so a cancelled save must not reach it.
    EXPECT_EQ(compression.calls, 0);
    EXPECT_EQ(host.progressPositions, std::vector<int> {0});
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(ComposeAviTest, NoFramesStopsAfterTheSaveDialog)
{
    // A count of 0 and a negative count both give no frames, so the run has nothing to write even
    // though the list holds two pictures.
    EXPECT_EQ(
        createAviError({solidPicture(8, 8, 0), solidPicture(8, 8, 0)}, {0, -1}, settingsFor(8, 8)),
        "No bitmaps on the Bitmaps list");

    // The dialog has been shown by then, because the frames are counted after a name is chosen.
    EXPECT_EQ(host.dialogTitles.size(), 1);
    EXPECT_FALSE(QFile::exists(outputName()));
    EXPECT_EQ(host.progressPositions.back(), 0);
}

TEST_F(ComposeAviTest, FramesArePlacedStretchedOrAtTheTopLeft)
{
    struct Row
    {
        const char *name;
        QImage picture;
        int frameWidth, frameHeight;
        bool stretch;
        // Expected colour of frame pixel (x, y).
        std::function<QRgb(int x, int y)> expected;
    };
    // One red pixel at the top left of a green picture tells the fill colour apart: if the area
    // around the picture is red, it was taken from that pixel and not from its neighbours.
    const QImage redCorner = [] {
        QImage picture = solidPicture(100, 100, qRgb(0, 128, 0));
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        return picture;
    }();
    const QImage large = quadrantPicture(400, 300);
    // Some of these functions capture redCorner and large by reference, so both pictures must be
    // declared before the rows and outlive them. In the stretched case each quadrant covers 4 x 3
    // frame pixels, so (5, 2) must have the colour of the top right one.
    const std::vector<Row> rows = {
        {"a 4 x 4 picture stretched to 8 x 6", quadrantPicture(4, 4), 8, 6, true,
         [](int x, int y) { return quadrantPicture(2, 2).pixel(x < 4 ? 0 : 1, y < 3 ? 0 : 1); }},
        {"a small picture unscaled on its top-left colour", redCorner, 200, 150, false,
         [&](int x, int y) {
             return x < 100 && y < 100 ? redCorner.pixel(x, y) : qRgb(255, 0, 0);
         }},
        {"a large picture unscaled and cut", large, 200, 150, false,
         [&](int x, int y) { return large.pixel(x, y); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        compose::ProprietesAvi settings = settingsFor(row.frameWidth, row.frameHeight);
        settings.StretchToFrame = row.stretch;

        createAvi({row.picture}, {1}, settings);

        const std::vector<QImage> frames
            = decodeFrames(outputName(), row.frameWidth, row.frameHeight);
        ASSERT_EQ(frames.size(), 1u);
        // Wrong pixels are counted and checked once, since a check per pixel could print 30,000
        // failures for a 200 x 150 frame.
        int wrong = 0;
        for (int y = 0; y < row.frameHeight; ++y)
            for (int x = 0; x < row.frameWidth; ++x)
                wrong += frames[0].pixel(x, y) != row.expected(x, y);
        EXPECT_EQ(wrong, 0) << "pixels differ";
    }
}

TEST_F(ComposeAviTest, PixelDepthsStoreTheirHeaderBlockAndDecode)
{
    struct Row
    {
        int bits;
        size_t headerBlock;
        std::uint32_t imageSize; // a 10 x 4 frame
    };
    // The header block is 40 bytes plus 4 for each palette colour: 2 colours give 48, 16 give 104
    // and 256 give 1064, while 24 bits need no palette. Rows are padded to 4 bytes. Ten pixels
    // take 10 bits at depth 1, stored in 4 bytes; 5 bytes at depth 4, stored in 8; 10 bytes at
    // depth 8, stored in 12; and 30 bytes at depth 24, stored in 32.
    const Row rows[] = {{1, 48, 4 * 4}, {4, 104, 8 * 4}, {8, 1064, 12 * 4}, {24, 40, 32 * 4}};
    const QImage picture = quadrantPicture(10, 4);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bits);
        compose::ProprietesAvi settings = settingsFor(10, 4);
        settings.PixelBits = row.bits;

        createAvi({picture}, {2}, settings);

        const std::vector<StoredStream> stored = readStoredStreams(outputName());
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].format.size(), row.headerBlock);
        const vfw::BITMAPINFOHEADER header = frameHeader(stored[0]);
        EXPECT_EQ(header.biBitCount, row.bits);
        EXPECT_EQ(header.biSizeImage, row.imageSize);
        ASSERT_EQ(stored[0].samples.size(), 2u);
        EXPECT_EQ(stored[0].samples[0].size(), row.imageSize);

        const std::vector<QImage> frames = decodeFrames(outputName(), 10, 4);
        ASSERT_EQ(frames.size(), 2u);
        // Red, green, blue and white are on every palette but the two-colour one.
        if (row.bits == 1) {
            // With two colours, red and green can only come out as black or white, so the top row
            // is held to that and not to an exact pattern. White is on the palette, so the bottom
            // right pixel must survive unchanged.
            for (int x = 0; x < 10; ++x) {
                const QRgb pixel = frames[0].pixel(x, 0);
                EXPECT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255));
            }
            EXPECT_EQ(frames[0].pixel(9, 3), qRgb(255, 255, 255));
        } else {
            EXPECT_EQ(largestDifference(frames[0], picture), 0);
        }
        // Both frames come from one picture with a count of 2, so they must decode alike.
        EXPECT_EQ(frames[1], frames[0]);
    }
}

TEST_F(ComposeAviTest, FrameRateGivesTheStreamScale)
{
    struct Row
    {
        int framesPerSecond;
        std::uint32_t scale;
    };
    // The scale is 1000 divided by the rate, rounded to a whole number, with halves going to the
    // even neighbour. So 15 gives 66.67 and becomes 67, while 62.5, 12.5 and 2.5 become 62, 12 and
    // 2. Rounding halves upwards would fail the rows for 16, 80 and 400.
    const Row rows[] = {{24, 42}, {25, 40}, {15, 67}, {16, 62}, {80, 12}, {400, 2}, {1000, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.framesPerSecond);
        compose::ProprietesAvi settings = settingsFor(4, 4);
        settings.FramesPerSecond = row.framesPerSecond;

        createAvi({solidPicture(4, 4, 0)}, {2}, settings);

        const std::vector<StoredStream> stored = readStoredStreams(outputName());
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].dwScale, row.scale);
        EXPECT_EQ(stored[0].dwRate, 1000u);
        const std::vector<ProbedStream> probed = probeStreams(outputName());
        ASSERT_EQ(probed.size(), 1u);
        EXPECT_TRUE(rateIs(probed[0].frameRate, 1000, row.scale)) << probed[0].frameRate;
    }
}

TEST_F(ComposeAviTest, CancelledCompressionChoiceStillWritesTheFile)
{
    // An empty codec stands for a cancelled choice. Unlike a cancelled save dialog, it does not
    // end the run: the frames are written uncompressed.
    compression.codecId.clear();

    createAvi({solidPicture(8, 8, qRgb(10, 20, 30))}, {2}, settingsFor(8, 8));

    EXPECT_EQ(compression.calls, 1);
    EXPECT_EQ(compression.flagsAsked, vfw::ICMF_CHOOSE_KEYFRAME | vfw::ICMF_CHOOSE_DATARATE);
    EXPECT_TRUE(compression.optionsCameZeroed);
    const std::vector<ProbedStream> probed = probeStreams(outputName());
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].codecName, "rawvideo");
    EXPECT_EQ(decodeFrames(outputName(), 8, 8).size(), 2u);
}

TEST_F(ComposeAviTest, ChosenCompressionIsApplied)
{
    compression.codecId = "mjpeg";
    compression.quality = 9000;

    createAvi({quadrantPicture(32, 16), solidPicture(32, 16, qRgb(40, 80, 120))}, {2, 1},
              settingsFor(32, 16));

    const std::vector<ProbedStream> probed = probeStreams(outputName());
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0].codecName, "mjpeg");
    // The counts 2 and 1 put the first picture in frames 0 and 1 and the plain one in frame 2.
    const std::vector<QImage> frames = decodeFrames(outputName(), 32, 16);
    ASSERT_EQ(frames.size(), 3u);
    // MJPEG loses detail, so a plain colour may come back slightly changed and a small difference
    // is allowed.
    EXPECT_LT(largestDifference(frames[2], solidPicture(32, 16, qRgb(40, 80, 120))), 8);
    EXPECT_EQ(frames[0].pixel(2, 2) != frames[2].pixel(2, 2), true);
}

TEST_F(ComposeAviTest, UnusableSettingsStopWithAMessageAndNoFile)
{
    struct Row
    {
        int framesPerSecond, width, height;
        std::string message;
    };
    // The upper limit follows from the rounded scale: 1000 / 1999 is just above one half and
    // rounds to 1, while 1000 / 2000 is exactly one half and goes to the even 0, which is no
    // usable frame time. A rate of 0 has its own message, because the division itself fails.
    const std::string badRate = "cannot be used: it must be from 1 to 1999";
    const std::string badSize = "width and height must be at least 1 pixel";
    const Row rows[] = {
        {0, 8, 8, "Floating point division by zero"},
        {-24, 8, 8, "A frame rate of -24 frames per second " + badRate},
        {2000, 8, 8, "A frame rate of 2000 frames per second " + badRate},
        {24, 0, 8, "The frame size 0 x 8 cannot be used: " + badSize},
        {24, 8, -1, "The frame size 8 x -1 cannot be used: " + badSize},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        compose::ProprietesAvi settings = settingsFor(row.width, row.height);
        settings.FramesPerSecond = row.framesPerSecond;

        EXPECT_EQ(createAviError({solidPicture(8, 8, 0)}, {1}, settings), row.message);

        // The whole folder is checked, so a file under any other name would be noticed as well.
        EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "a file was written";
        EXPECT_EQ(host.progressPositions.back(), 0);
    }
}

TEST_F(ComposeAviTest, ASecondRunAfterAFailedOneHoldsOnlyItsOwnFrames)
{
    compose::ProprietesAvi failing = settingsFor(8, 8);
    // The missing sound makes the first run fail with four red frames asked for. Were any of them
    // kept, the second run would show more than two frames or a red one.
    failing.WaveFile = folder.file(QStringLiteral("missing.wav"));
    EXPECT_FALSE(createAviError({solidPicture(8, 8, qRgb(255, 0, 0))}, {4}, failing).empty());
    EXPECT_FALSE(QFile::exists(outputName()));

    createAvi({solidPicture(8, 8, qRgb(0, 0, 255))}, {2}, settingsFor(8, 8));

    const std::vector<QImage> frames = decodeFrames(outputName(), 8, 8);
    ASSERT_EQ(frames.size(), 2u);
    for (const QImage &frame : frames)
        EXPECT_EQ(largestDifference(frame, solidPicture(8, 8, qRgb(0, 0, 255))), 0);
    // The maximum is 2 and not 6, so the frame count starts afresh as well.
    EXPECT_EQ(host.progressMaximum, 2);
}

TEST_F(ComposeAviTest, OutputThatCannotBeCreatedIsReportedAndLeavesNoFile)
{
    // The folder in this name does not exist, so the file cannot be created. The name has no
    // ending, and the message must show it with .avi already added.
    host.chosenName = folder.file(QStringLiteral("no-such-folder/movie"));

    const std::string message = createAviError({solidPicture(8, 8, 0)}, {1}, settingsFor(8, 8));

    // A search from position 0 that finds the text at 0 means the message starts with it. What
    // follows is left open.
    EXPECT_EQ(message.rfind(
                  "Unable to save the AVI file " + folder.fileStd("no-such-folder/movie.avi"), 0),
              0u)
        << message;
    // The failure reaches the caller as an error and must not be shown by the host as well.
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("no-such-folder/movie.avi"))));
}

TEST_F(ComposeAviTest, FramesThatCannotBePackedStopTheRunInsteadOfWritingNoise)
{
    compose::ProprietesAvi settings = settingsFor(8, 8);
    settings.PixelBits = 16; // kept at the picture's depth, which packing does not take

    // The message names frame 0, so the run stops at the first frame and does not go on to the
    // second.
    EXPECT_EQ(createAviError({solidPicture(8, 8, qRgb(5, 6, 7))}, {2}, settings),
              "Unable to get the pixels of frame 0 at 16 bits per pixel");

    EXPECT_FALSE(QFile::exists(outputName()));
    EXPECT_EQ(host.progressPositions.back(), 0);
}
