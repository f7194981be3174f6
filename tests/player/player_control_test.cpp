/*
 * Tests the player while it is not running through frames: its defaults, opening and closing
 * files, frame limits, placing the picture in the control, and settings stored during loading.
 * Most tests open a generated file in a PlayerHarness, change a property and then read either the
 * logged events or the image from RenderImage. Pictures are checked against a gradient whose
 * colour tells the position of each pixel, or against ffmpeg's own decoding. Drawing through the
 * window needs the event loop, while RenderImage gives its result at once.
 */
#include "player_fixtures.h"
#include "player_harness.h"
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Must match the formula that paints gradient.png. Blue tells apart columns whose red repeats
// after 256: (44, 17) gives 44, 17, 0 and (300, 17) gives 44, 17, 100.
QRgb gradientPixel(int x, int y)
{
    return qRgb(x % 256, y, 100 * (x / 256));
}

// Uses a bare player, because the harness turns Transparent off.
TEST(PlayerControl, StartsWithItsDefaults)
{
    TDCAVIPlayer player;
    EXPECT_EQ(player.size(), QSize(100, 50));
    EXPECT_FALSE(player.Active());
    EXPECT_TRUE(player.AutoSize());
    EXPECT_TRUE(player.Center());
    EXPECT_TRUE(player.FileName().isEmpty());
    EXPECT_TRUE(player.PlaySound());
    EXPECT_EQ(player.Repetitions(), 0);
    EXPECT_EQ(player.StartFrame(), 1);
    EXPECT_EQ(player.StopFrame(), 0);
    EXPECT_FALSE(player.Stretch());
    EXPECT_TRUE(player.Transparent());
    EXPECT_EQ(player.FrameCount(), 0);
}

TEST(PlayerControl, OpensTheFileAndFitsItsFrames)
{
    PlayerHarness h;
    // Called directly, since the harness's open would clear the log checked next.
    h.player->SetFileName(fixtureFile("gradient.avi"));
    EXPECT_EQ(h.events, std::vector<std::string> {"open"});
    EXPECT_EQ(h.player->FrameCount(), 3);
    EXPECT_EQ(h.player->StartFrame(), 0);
    EXPECT_EQ(h.player->StopFrame(), 2);
    EXPECT_EQ(h.player->Position(), 0);
    // AutoSize is on by default, so opening changed the control from 100 x 50 to the frame's size.
    EXPECT_EQ(h.player->size(), QSize(320, 240));

    const QImage shown = h.player->RenderImage();
    ASSERT_EQ(shown.size(), QSize(320, 240));
    for (const QPoint p : {QPoint(0, 0), QPoint(319, 239), QPoint(300, 17)})
        EXPECT_EQ(shown.pixel(p), gradientPixel(p.x(), p.y())) << p.x() << "," << p.y();

    // The same name reopens nothing; a size other than the frame's is undone.
    h.player->SetFileName(fixtureFile("gradient.avi"));
    h.player->resize(50, 50);
    EXPECT_EQ(h.events, std::vector<std::string> {"open"});
    EXPECT_EQ(h.player->size(), QSize(320, 240));
}

TEST(PlayerControl, CentresALargerFrameAndCropsIt)
{
    PlayerHarness h;
    // Must come before the file is opened, or the control would take the frame's size and nothing
    // would be cropped.
    h.player->SetAutoSize(false);
    h.open(fixtureFile("gradient.avi"));
    ASSERT_EQ(h.player->size(), QSize(100, 50));
    // Drawn at (-110, -95): the control shows the frame's middle part.
    const QImage shown = h.player->RenderImage();
    EXPECT_EQ(shown.pixel(0, 0), gradientPixel(110, 95));
    // The control's last pixel: 99 + 110 = 209 and 49 + 95 = 144.
    EXPECT_EQ(shown.pixel(99, 49), gradientPixel(209, 144));
}

TEST(PlayerControl, FillsTheBandsAroundASmallerFrame)
{
    PlayerHarness h;
    h.player->SetAutoSize(false);
    h.player->resize(400, 300);
    h.open(fixtureFile("gradient.avi"));
    const QImage shown = h.player->RenderImage();
    const QRgb colour = h.player->Color().rgb();
    // The bands are (400 - 320) / 2 = 40 wide and (300 - 240) / 2 = 30 high, so the frame covers
    // columns 40 to 359 and rows 30 to 269. Column 39 is the last one of the left band.
    for (const QPoint p : {QPoint(10, 10), QPoint(39, 150), QPoint(200, 299), QPoint(399, 100)})
        EXPECT_EQ(shown.pixel(p), colour) << p.x() << "," << p.y();
    EXPECT_EQ(shown.pixel(40, 30), gradientPixel(0, 0));
    EXPECT_EQ(shown.pixel(359, 269), gradientPixel(319, 239));

    // Without centring the frame sits at the top left.
    h.player->SetCenter(false);
    const QImage topLeft = h.player->RenderImage();
    EXPECT_EQ(topLeft.pixel(0, 0), gradientPixel(0, 0));
    EXPECT_EQ(topLeft.pixel(330, 10), colour);
}

TEST(PlayerControl, StretchScalesTheWholeFrameToTheControl)
{
    PlayerHarness h;
    h.player->SetAutoSize(false);
    h.player->SetStretch(true);
    h.player->resize(160, 120);
    h.open(fixtureFile("gradient.avi"));
    const QImage shown = h.player->RenderImage();
    // Half size: the pixel at (80, 60) shows about the frame's (160, 120).
    const QRgb middle = shown.pixel(80, 60);
    // Scaling may blend neighbouring pixels, hence the tolerance. The points checked for red keep
    // away from column 128, where the frame's red falls from 255 back to 0.
    EXPECT_NEAR(qRed(middle), 161, 3);
    EXPECT_NEAR(qGreen(middle), 121, 3);
    EXPECT_NEAR(qRed(shown.pixel(0, 0)), 0, 3);
    EXPECT_NEAR(qGreen(shown.pixel(159, 119)), 239, 3);
}

TEST(PlayerControl, ClearingTheNameClosesTheFileAndFillsTheControl)
{
    PlayerHarness h;
    h.open(fixtureFile("gradient.avi"));
    h.player->SetFileName(QString());
    // Only the close is left, because the harness's open dropped the event of the opening.
    EXPECT_EQ(h.events, std::vector<std::string> {"close"});
    EXPECT_EQ(h.player->FrameCount(), 0);
    const QImage shown = h.player->RenderImage();
    EXPECT_EQ(shown.pixel(5, 5), h.player->Color().rgb());
    // This point exists only if the control keeps the closed file's size; the default 100 x 50
    // would not reach it.
    EXPECT_EQ(shown.pixel(300, 200), h.player->Color().rgb());
}

struct ClampCase
{
    bool withFile;
    int value;
    int expected;
};

class FrameClampTest : public ::testing::TestWithParam<ClampCase>
{
};

// Frame numbers are clamped to the file's frames only while a file is open.
TEST_P(FrameClampTest, StartAndStopFrame)
{
    const ClampCase c = GetParam();
    PlayerHarness h;
    if (c.withFile)
        h.open(fixtureFile("mjpeg.avi"));
    // mjpeg.avi has frames 0 to 9, so with it open 25 becomes 9 and -5 becomes 0. Without a file
    // both are kept as given.
    h.player->SetStartFrame(c.value);
    h.player->SetStopFrame(c.value);
    EXPECT_EQ(h.player->StartFrame(), c.expected);
    EXPECT_EQ(h.player->StopFrame(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, FrameClampTest,
                         ::testing::Values(ClampCase {false, -5, -5}, ClampCase {false, 25, 25},
                                           ClampCase {true, -5, 0}, ClampCase {true, 25, 9},
                                           ClampCase {true, 4, 4}));

TEST(PlayerControl, APositionSetFromOutsideIsDrawnByTheNextPaint)
{
    PlayerHarness h;
    h.open(fixtureFile("mjpeg.avi"));
    h.player->SetPosition(42);
    EXPECT_EQ(h.player->Position(), 9);
    // The position changes at once, but a frame is logged only when it is painted, and no event
    // has been handled yet.
    EXPECT_TRUE(h.drawn.empty());
    // Has to be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_TRUE(processEventsUntil([&] { return !h.drawn.empty(); }));
    EXPECT_EQ(h.drawn.back(), 9);
}

// Frames reordered by the codec are drawn as ffmpeg decodes them, however they are reached.
TEST(PlayerControl, DrawsFfmpegsOwnFramesAfterJumpsAndSteps)
{
    for (const char *name : {"h264.avi", "mpeg4.avi", "raw8.avi"}) {
        const QByteArray frames = ffmpegBgraFrames(fixtureFile(name));
        PlayerHarness h;
        h.open(fixtureFile(name));
        // AutoSize is still on, so the control's size is the frame's: 64 x 48, or 12288 bytes a
        // frame.
        const QSize size = h.player->size();
        const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 4;
        // Also stops the test when ffmpeg failed and returned no bytes, before the pointers below
        // are formed.
        ASSERT_EQ(frames.size(), frameBytes * h.player->FrameCount()) << name;
        // Mixes jumps forward and back with single steps, such as 2 to 3 and 0 to 1.
        for (int position : {7, 2, 3, 9, 0, 1, 5}) {
            h.player->SetPosition(position);
            const QImage shown = h.player->RenderImage().convertToFormat(QImage::Format_RGB32);
            // Wraps the bytes without copying, so frames must outlive it. Position 7 starts at
            // byte 7 * 12288 = 86016.
            const QImage expected = QImage(reinterpret_cast<const uchar *>(frames.constData())
                                               + qsizetype(position) * frameBytes,
                                           size.width(), size.height(), QImage::Format_RGB32);
            EXPECT_EQ(shown, expected) << name << " frame " << position;
        }
    }
}

} // namespace

namespace {

// Settings applied between BeginLoad and Loaded only store; Loaded opens the file, keeps the
// stored range over the file's own and starts the stored playback.
TEST(PlayerControl, StoredSettingsWinOverTheFilesOwn)
{
    PlayerHarness h;
    h.player->BeginLoad();
    h.player->SetFileName(fixtureFile("silent.avi"));
    // Differs from the file's own range of 0 to 9, so it shows which of the two wins after Loaded.
    h.player->SetStartFrame(3);
    h.player->SetStopFrame(6);
    h.player->SetActive(true);
    EXPECT_EQ(h.player->FrameCount(), 0);
    EXPECT_TRUE(h.events.empty());
    h.player->Loaded();
    EXPECT_EQ(h.events, (std::vector<std::string> {"open", "start"}));
    EXPECT_EQ(h.player->StartFrame(), 3);
    EXPECT_EQ(h.player->StopFrame(), 6);
    EXPECT_TRUE(h.player->Active());
    // Destroyed while playing: the playback stops first.
    h.window.reset();
    EXPECT_EQ(h.events, (std::vector<std::string> {"open", "start", "stop", "close"}));
}

TEST(PlayerControl, AStoredPlaybackWithoutAFileIsDropped)
{
    PlayerHarness h;
    h.player->BeginLoad();
    h.player->SetFileName(fixtureFile("notavi.avi"));
    h.player->SetActive(true);
    // The file cannot be opened, so the stored SetActive has nothing to play and must not leave
    // the player active.
    h.player->Loaded();
    EXPECT_FALSE(h.player->Active());
    EXPECT_TRUE(h.events.empty());
}

} // namespace
