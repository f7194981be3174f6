#include "app/show_preview.h"

#include "app/preview_pace.h"
#include "app/preview_sound.h"
#include "compose/deflicker_gains.h"
#include "compose/show_renderer.h"
#include "tests/compose/wave_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three pictures of 10 frames at 25 a second, crossfading over 5: frames 0, 5 and 10 start them.
struct PreviewRun
{
    explicit PreviewRun(const QString &soundFile = {})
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
        settings.WaveFile = soundFile;
        run = compose::prepareRun(source, std::vector<std::int32_t> {10, 10, 10}, settings);
    }

    std::vector<QImage> pictures;
    compose::PicturesInMemory source {pictures};
    compose::CompositionRun run;
};

// 0.3 s of sound in a WAV file of the folder.
QString shortWave(const TempFolder &folder)
{
    const QString wave = folder.file(QStringLiteral("short.wav"));
    QFile file(wave);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(waveBytes(300));
    return wave;
}

// Pictures that cannot be read until the test lets them.
class HeldPictures : public compose::PictureSource
{
public:
    int pictureCount() const override { return 1; }
    QImage picture(int) const override
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
        return quadrantPicture(64, 36);
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool released = false;
};

} // namespace

// The time starts with the first frame, however long its picture takes to read, so the
// start of a show is never passed over.
TEST(ShowPreview, TimeStartsWhenTheFirstFrameIsReady)
{
    HeldPictures source;
    compose::ProprietesAvi settings;
    settings.AviWidth = 64;
    settings.AviHeight = 36;
    settings.FramesPerSecond = 25;
    settings.Motion = compose::MotionKind::ZoomIn;
    const compose::CompositionRun run
        = compose::prepareRun(source, std::vector<std::int32_t> {10}, settings);
    ShowPreview preview(run, 0);
    preview.show();
    QTest::qWait(300);
    EXPECT_EQ(preview.clockFrame(), 0);
    EXPECT_EQ(preview.shownFrame(), -1);
    source.release();
    QTRY_VERIFY_WITH_TIMEOUT(preview.shownFrame() == 9, 10000);
}

// The preview starts at the chosen picture, shows what the video's renderer draws, deflickered
// as the video is, and never shows a frame before its time.
TEST(ShowPreview, PlaysFromThePictureWithTheVideosFrames)
{
    for (const double deflicker : {0.0, 1.0}) {
        SCOPED_TRACE(deflicker);
        PreviewRun show;
        show.run.Deflicker = deflicker;
        ShowPreview preview(show.run, 1);
        preview.show();
        QTRY_VERIFY_WITH_TIMEOUT(preview.shownFrame() >= 0, 10000);
        EXPECT_GE(preview.shownFrame(), 5); // the second picture's first frame, or one after it
        EXPECT_LE(preview.shownFrame(), preview.clockFrame());
        const compose::ShowTimeline timeline(show.run);
        compose::ShowPictures pictures(*show.run.pictures, [&](int index) {
            return compose::readShowPicture(show.run, index);
        });
        const std::vector<double> gains = compose::runDeflickerGains(show.run, 1, 1 << 20);
        ASSERT_EQ(gains.empty(), deflicker == 0);
        const compose::ShowRenderer renderer(show.run, timeline, pictures, gains);
        compose::ShowRenderer::Buffers buffers;
        const int number = preview.shownFrame();
        EXPECT_EQ(preview.shownPicture(), renderer.render(number, buffers).copy()) << number;
        if (deflicker > 0) {
            const compose::ShowRenderer plain(show.run, timeline, pictures);
            EXPECT_NE(preview.shownPicture(), plain.render(number, buffers).copy()) << number;
        }
        QTRY_VERIFY_WITH_TIMEOUT(preview.shownFrame() == timeline.length() - 1, 10000);
    }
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

// With sound, the sound sets the time: paused together, and from its end the clock goes on
// where the sound stopped, to the last frame.
TEST(ShowPreview, FollowsItsSoundAndGoesOnAfterIt)
{
    TempFolder folder;
    PreviewRun show(shortWave(folder));
    ShowPreview preview(show.run, 0);
    preview.show();
    // Paused before the first frame is drawn: the sound starts with it, paused.
    QTest::keyClick(&preview, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(preview.followsSound(), 10000);
    const int stopped = preview.clockFrame();
    QTest::qWait(300);
    EXPECT_EQ(preview.clockFrame(), stopped);
    EXPECT_TRUE(preview.followsSound());
    QTest::keyClick(&preview, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!preview.followsSound(), 10000);
    // 0.3 s of sound at 25 frames a second.
    EXPECT_GE(preview.clockFrame(), 7);
    QTRY_VERIFY_WITH_TIMEOUT(preview.shownFrame() == 19, 10000);
}

// The sound starts where the preview does, the part before it passed over; one that ends
// before that point has nothing left to play.
TEST(PreviewSound, StartsWhereThePreviewStarts)
{
    TempFolder folder;
    PreviewRun show(shortWave(folder));
    const struct
    {
        double from;
        bool over;
    } rows[] = {{0, false}, {0.2, false}, {0.5, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.from);
        const std::unique_ptr<PreviewSound> sound = PreviewSound::start(show.run, 0.8, row.from);
        ASSERT_TRUE(sound);
        EXPECT_GE(sound->position(), row.from);
        if (row.over) {
            EXPECT_TRUE(sound->finished());
            continue;
        }
        // All that is played is the rest after `from`.
        QTRY_VERIFY_WITH_TIMEOUT(sound->finished(), 10000);
        EXPECT_NEAR(sound->position(), 0.3, 1e-9);
    }
}

TEST(PreviewPace, DrawsSmallerOnlyWhenMostFramesAreSlow)
{
    EXPECT_EQ(PreviewPace::sizesFor({960, 540}),
              (std::vector<QSize> {{960, 540}, {720, 404}, {480, 270}, {360, 202}, {240, 134}}));
    EXPECT_EQ(PreviewPace::sizesFor({64, 36}), std::vector<QSize> {QSize(64, 36)});

    // At 25 frames a second a frame has 40 ms; more than 30 ms is too slow.
    const struct
    {
        const char *name;
        std::vector<double> milliseconds;
        QSize size;
    } rows[] = {
        {"in time", std::vector<double>(20, 25.0), {960, 540}},
        {"one long wait for a picture", {5, 5, 5, 900, 5, 5, 5, 5, 5, 5}, {960, 540}},
        {"slow", std::vector<double>(8, 35.0), {720, 404}},
        {"slow at every size", std::vector<double>(80, 100.0), {240, 134}},
        {"slow, then in time at the smaller size",
         {35, 35, 35, 35, 35, 35, 35, 35, 20, 20, 20, 20, 20, 20, 20, 20, 20},
         {720, 404}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        PreviewPace pace({960, 540}, 25);
        for (const double each : row.milliseconds)
            pace.drawn(each);
        EXPECT_EQ(pace.size(), row.size);
    }
}
