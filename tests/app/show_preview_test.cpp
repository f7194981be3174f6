#include "app/show_preview.h"

#include "compose/show_renderer.h"
#include "tests/compose/pictures.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three pictures of 10 frames at 25 a second, crossfading over 5: frames 0, 5 and 10 start them.
struct PreviewRun
{
    PreviewRun()
    {
        pictures = {quadrantPicture(64, 36), bandPicture(48, 36),
                    solidPicture(64, 36, qRgb(9, 99, 199))};
        compose::ProprietesAvi settings;
        settings.AviWidth = 64;
        settings.AviHeight = 36;
        settings.FramesPerSecond = 25;
        settings.Motion = compose::MotionKind::ZoomIn;
        settings.Transition = compose::TransitionKind::Crossfade;
        settings.TransitionSeconds = 0.2;
        run = compose::prepareRun(source, std::vector<std::int32_t> {10, 10, 10}, settings);
    }

    std::vector<QImage> pictures;
    compose::PicturesInMemory source {pictures};
    compose::CompositionRun run;
};

} // namespace

// The preview starts at the chosen picture, shows what the video's renderer draws, and never
// shows a frame before its time.
TEST(ShowPreview, PlaysFromThePictureWithTheVideosFrames)
{
    PreviewRun show;
    ShowPreview preview(show.run, 1);
    preview.show();
    QTRY_VERIFY_WITH_TIMEOUT(preview.shownFrame() >= 0, 10000);
    EXPECT_GE(preview.shownFrame(), 5); // the second picture's first frame, or one after it
    EXPECT_LE(preview.shownFrame(), preview.clockFrame());
    const compose::ShowTimeline timeline(show.run);
    compose::ShowPictures pictures(*show.run.pictures, [&](int index, QImage picture) {
        return compose::prepareShowPicture(show.run, index, std::move(picture));
    });
    const compose::ShowRenderer renderer(show.run, timeline, pictures);
    compose::ShowRenderer::Buffers buffers;
    const int number = preview.shownFrame();
    EXPECT_EQ(preview.shownPicture(), renderer.render(number, buffers).copy()) << number;
    QTRY_VERIFY_WITH_TIMEOUT(preview.shownFrame() == timeline.length() - 1, 10000);
}

TEST(ShowPreview, SpacePausesAndGoesOnEscapeCloses)
{
    PreviewRun show;
    ShowPreview preview(show.run, 0);
    preview.show();
    QTest::keyClick(&preview, Qt::Key_Space);
    EXPECT_TRUE(preview.paused());
    const int stopped = preview.clockFrame();
    QTest::qWait(120);
    EXPECT_EQ(preview.clockFrame(), stopped);
    QTest::keyClick(&preview, Qt::Key_Space);
    EXPECT_FALSE(preview.paused());
    QTRY_VERIFY_WITH_TIMEOUT(preview.clockFrame() > stopped, 10000);
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
}

TEST(ShowPreview, LargeFramesArePreviewedSmallerInTheirShape)
{
    EXPECT_EQ(ShowPreview::previewSize({1920, 1080}), QSize(960, 540));
    EXPECT_EQ(ShowPreview::previewSize({4000, 1000}), QSize(960, 240));
    EXPECT_EQ(ShowPreview::previewSize({640, 480}), QSize(640, 480));
}
