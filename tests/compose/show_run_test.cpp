#include "compose/show_pipeline.h"
#include "imaging/rect_sampler.h"
#include "tests/compose/avi_oracle.h"
#include "tests/compose/compose_fixture.h"
#include "tests/support/test_pictures.h"

#include <cmath>

namespace {

int greenOf(const QImage &frame, int x, int y)
{
    return qGreen(frame.pixel(x, y));
}

} // namespace

using ShowRun = ComposeFixture;

// Two pictures of 4 frames and a crossfade of 2 (0.084 s at 24 frames a second): 6 frames,
// the middle two blended by a = 1/3 and 2/3, as ffmpeg decodes them.
TEST_F(ShowRun, CrossfadeKeepsTimeAndBlendsByTheFormula)
{
    compose::ProprietesAvi settings = settingsFor(8, 6);
    settings.Transition = compose::TransitionKind::Crossfade;
    settings.TransitionSeconds = 0.084;
    createAvi({solidPicture(8, 6, qRgb(0, 210, 0)), solidPicture(8, 6, qRgb(0, 30, 0))}, {4, 4},
              settings);
    EXPECT_EQ(host.progressMaximum, 6);
    const std::vector<QImage> frames = decodeFrames(outputName(), 8, 6);
    ASSERT_EQ(frames.size(), 6u);
    const int expected[] = {210, 210, 150, 90, 30, 30};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(greenOf(frames[std::size_t(i)], 3, 2), expected[i], 1) << "frame " << i;
    EXPECT_EQ(readStoredStreams(outputName()).front().dwLength, 6u);
}

// A zoom drawn by the writer is the sampler's rectangle at each frame, first and last exact.
TEST_F(ShowRun, MovingPicturesShowTheirRectangleOnEveryFrame)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    compose::ProprietesAvi settings = settingsFor(32, 24);
    settings.Motion = compose::MotionKind::ZoomIn;
    settings.MotionStrength = 0.5;
    createAvi({picture}, {5}, settings);
    const std::vector<QImage> frames = decodeFrames(outputName(), 32, 24);
    ASSERT_EQ(frames.size(), 5u);
    const QImage upright = picture.convertToFormat(QImage::Format_BGR888);
    const compose::MotionPath path {{0, 0, 64, 48}, {64 / 6.0, 8, 64 / 1.5, 32}};
    for (int i = 0; i < 5; ++i) {
        QImage expected(32, 24, QImage::Format_BGR888);
        imaging::sampleRectangle(upright, compose::rectangleAt(path, i, 5), expected, {});
        EXPECT_EQ(largestDifference(asBgr(frames[std::size_t(i)]), expected), 0) << "frame " << i;
    }
    EXPECT_GT(largestDifference(asBgr(frames[0]), asBgr(frames[4])), 20);
}

// A picture that every frame shrinks four times over is shrunk once first: each frame is still
// its rectangle sampled from the picture, within a grey level or two of sampling it directly.
TEST_F(ShowRun, PicturesShrunkOnceShowTheSameRectangles)
{
    QImage picture(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 240; ++x) {
            const double blob = 120 * std::exp(-(std::pow(x - 150, 2) + std::pow(y - 70, 2)) / 800);
            picture.setPixel(x, y, qRgb(x, int(y * 1.2), std::min(255, int(blob + x / 3))));
        }
    compose::ProprietesAvi settings = settingsFor(48, 27);
    settings.Motion = compose::MotionKind::ZoomOut;
    createAvi({picture}, {9}, settings);
    const std::vector<QImage> frames = decodeFrames(outputName(), 48, 27);
    ASSERT_EQ(frames.size(), 9u);
    compose::PictureMotion motion;
    motion.kind = compose::MotionKind::ZoomOut;
    const auto path = compose::resolveMotion(motion, {240, 180}, {48, 27}, 0);
    ASSERT_TRUE(path);
    const QImage upright = picture.convertToFormat(QImage::Format_BGR888);
    for (int i = 0; i < 9; ++i) {
        QImage direct(48, 27, QImage::Format_BGR888);
        imaging::sampleRectangle(upright, compose::rectangleAt(*path, i, 9), direct, {});
        EXPECT_LE(largestDifference(asBgr(frames[std::size_t(i)]), direct), 2) << "frame " << i;
    }
}

// Transitions longer than a picture stop the run before the save dialog, leaving no file.
TEST_F(ShowRun, TooLongATransitionIsRefusedBeforeAnythingIsAsked)
{
    compose::ProprietesAvi settings = settingsFor(8, 6);
    settings.Transition = compose::TransitionKind::WipeLeft;
    settings.TransitionSeconds = 1;
    const std::vector<QImage> pictures(2, solidPicture(8, 6, qRgb(1, 2, 3)));
    EXPECT_EQ(createAviError(pictures, {30, 10}, settings),
              "The transition from picture 1 to picture 2 lasts 24 frames, longer than picture 2 "
              "(10 frames)");
    EXPECT_TRUE(host.dialogTitles.isEmpty());
    EXPECT_FALSE(QFile::exists(outputName()));
}

// A still picture drawn by the show pipeline is what the plain writer draws; a transition of
// no frames is a cut.
TEST_F(ShowRun, StillPicturesAndCutsMatchThePlainWriter)
{
    const std::vector<QImage> pictures = {quadrantPicture(20, 10), bandPicture(12, 12)};
    createAvi(pictures, {3, 2}, settingsFor(16, 8));
    const std::vector<QImage> plain = decodeFrames(outputName(), 16, 8);
    compose::PicturesInMemory source(pictures);
    compose::CompositionRun run
        = compose::prepareRun(source, std::vector<std::int32_t> {3, 2}, settingsFor(16, 8));
    run.Show.assign(2, compose::PictureShow {});
    run.Show[0].transition = {compose::TransitionKind::Crossfade, 0};
    run.OutputFileName = folder.file(QStringLiteral("show.avi"));
    EXPECT_FALSE(compose::runIsShow(run));
    // The second picture moves, so the show pipeline draws the still first one.
    run.Show[1].motion.kind = compose::MotionKind::ZoomIn;
    ASSERT_TRUE(compose::runIsShow(run));
    compose::ComposeAvi(run, host);
    const std::vector<QImage> shown = decodeFrames(run.OutputFileName, 16, 8);
    ASSERT_EQ(shown.size(), plain.size());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(largestDifference(asBgr(shown[i]), asBgr(plain[i])), 0) << "frame " << i;
}

// A deflickered show draws each picture's own frames as the deflickered slideshow of the same
// pictures does: the same gains, measured over the whole list, whatever joins the pictures.
TEST_F(ShowRun, DeflickerGivesAShowTheGainsOfTheSlideshow)
{
    std::vector<QImage> pictures;
    for (const int grey : {80, 125, 70, 110, 95})
        pictures.push_back(solidPicture(16, 8, qRgb(grey, grey, grey)));
    const std::vector<std::int32_t> counts(pictures.size(), 5);
    compose::ProprietesAvi settings = settingsFor(16, 8);
    settings.Deflicker = 1;
    createAvi(pictures, counts, settings);
    const std::vector<QImage> slideshow = decodeFrames(outputName(), 16, 8);
    ASSERT_EQ(slideshow.size(), 25u);
    // Otherwise the comparison below would not tell a deflickered show from a plain one.
    ASSERT_NE(qGreen(slideshow[7].pixel(3, 3)), 125);

    settings.Transition = compose::TransitionKind::Crossfade;
    settings.TransitionSeconds = 0.084; // 2 frames at 24 a second
    ASSERT_TRUE(QFile::remove(outputName()));
    createAvi(pictures, counts, settings);
    const std::vector<QImage> show = decodeFrames(outputName(), 16, 8);
    ASSERT_EQ(show.size(), 25u - 4 * 2);
    // Picture k starts at 3k; its third frame is the only one it has to itself.
    for (std::size_t k = 0; k < pictures.size(); ++k)
        EXPECT_EQ(largestDifference(asBgr(show[3 * k + 2]), asBgr(slideshow[5 * k + 2])), 0)
            << "picture " << k;
}
