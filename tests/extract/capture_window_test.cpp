/*
 * Checks that GrabFrame delivers the requested frame of the clip open in the player of a TForm5.
 * GrabFrame is given no window, so the tests depend on the one they build being current, which the
 * first test checks through frameCaptureWindow. The expected pixels come from ffmpeg decoding the
 * same generated clip, and both sides are brought to packed blue, green, red rows before they are
 * compared.
 */
#include "extract/form5.h"
#include "extract_fixtures.h"
#include "player/dcaviplayer.h"
#include "tests/support/temp_folder.h"

#include "tests/player/player_fixtures.h"
#include "tests/vfw/media_tools.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct CodecCase
{
    FixtureCodec codec;
    const char *name;
    double minimumPsnr; // 100: identical to what ffmpeg decodes
};

class CaptureWindowTest : public ::testing::TestWithParam<CodecCase>
{
protected:
    TempFolder folder;
    // Declared after the folder, so the window and its player are destroyed before the folder
    // object that holds the clip.
    TForm5 window;
};

TEST(CaptureWindow, StartsHiddenWithAnOpaquePlayerAndIsTheCurrentWindow)
{
    TForm5 window;
    EXPECT_EQ(frameCaptureWindow(), &window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "AVI Movie");
    EXPECT_EQ(window.Video_Player->objectName(), "Video_Player");
    EXPECT_FALSE(window.Video_Player->Transparent());
    EXPECT_TRUE(window.Video_Player->AutoSize());
    EXPECT_EQ(window.Video_Player->pos(), QPoint(0, 0));
    EXPECT_EQ(window.size(), window.Video_Player->size());
}

TEST_P(CaptureWindowTest, GrabsFramesInOrderAsFfmpegDecodesThem)
{
    const QString avi = makeFixtureAvi(folder.file("clip.avi"), GetParam().codec, 20);
    window.Video_Player->SetFileName(avi);
    window.show();
    // The window fits the video once it is open.
    EXPECT_EQ(window.Video_Player->size(), QSize(64, 48));
    EXPECT_EQ(window.size(), QSize(64, 48));

    std::vector<std::vector<std::uint8_t>> grabbed;
    for (int frame : {10, 11, 12}) {
        QImage picture;
        GrabFrame(picture, frame);
        // A picture of another size would give a byte vector of another length, so the test stops
        // before comparing pixels.
        ASSERT_EQ(picture.size(), QSize(64, 48));
        const std::vector<std::uint8_t> expected = ffmpegFrame(avi, frame);
        EXPECT_GE(vfwtest::psnr(bgrBytes(picture), expected), GetParam().minimumPsnr)
            << "frame " << frame;
        grabbed.push_back(bgrBytes(picture));
    }
    // Neighbouring grabs must differ, which shows that the player moved on between them.
    EXPECT_NE(grabbed[0], grabbed[1]);
    EXPECT_NE(grabbed[1], grabbed[2]);

    // The player stays playing after a grab; the last grab's playback ends by itself.
    EXPECT_TRUE(window.Video_Player->Active());
    EXPECT_TRUE(processEventsUntil([&] { return !window.Video_Player->Active(); }));
}

INSTANTIATE_TEST_SUITE_P(Codecs, CaptureWindowTest,
                         ::testing::Values(CodecCase {FixtureCodec::Raw, "raw", 100},
                                           CodecCase {FixtureCodec::Lossless, "ffv1", 100},
                                           CodecCase {FixtureCodec::Lossy, "mjpeg", 35}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CaptureWindow, GrabGivesTheAskedFrameWhateverThePlayerShowedAndWhereverTheWindowIs)
{
    TempFolder folder;
    const QString avi = makeFixtureAvi(folder.file("clip.avi"), FixtureCodec::Raw, 20);
    TForm5 window;
    window.Video_Player->SetFileName(avi);
    window.show();
    // Frame 3 is put on display first, so a grab that returned the current picture instead of
    // frame 12 would fail.
    window.Video_Player->SetPosition(3);
    window.Video_Player->Redraw();
    // Far off any screen: the picture comes from the player, not from the screen.
    window.move(-5000, -5000);

    QImage picture;
    GrabFrame(picture, 12);
    EXPECT_EQ(bgrBytes(picture), ffmpegFrame(avi, 12));
}

TEST(CaptureWindow, HidingItReportsFormHideButMinimisingDoesNot)
{
    TForm5 window;
    int hides = 0;
    QObject::connect(&window, &TForm5::FormHide, &window, [&hides] { ++hides; });
    window.show();
    window.showMinimized();
    // Lets pending events of the minimising be handled before the window is restored and the count
    // read.
    QCoreApplication::processEvents();
    window.showNormal();
    EXPECT_EQ(hides, 0);
    // Closing hides the window without destroying it, and the count of exactly 1 also rules out a
    // second report.
    window.close();
    EXPECT_EQ(hides, 1);
}

} // namespace
