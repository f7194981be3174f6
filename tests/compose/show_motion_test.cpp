/*
 * Checks the geometry of motions without drawing anything. resolveMotion turns a kind, a picture
 * size, a frame size and an entry number into a path, and rectangleAt gives the part of the
 * picture shown at one frame of that path. The tests compare those rectangles with hand-worked
 * ones, then check the pace along a path, the choices made by Random, and the names used for
 * motions, transitions and easings.
 */
#include "compose/show.h"

#include <gtest/gtest.h>

namespace {

// The tolerance absorbs floating-point error only; a rectangle off by a visible fraction of a
// pixel still fails.
void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1e-9);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

// A 400 x 300 picture in a 160 x 90 frame over 11 frames, strength 0.2: the covering
// rectangle is (0, 37.5) 400 x 225, the view 1 / 1.2 of it 333.33 x 187.5; the middle frame
// is half way for the centre and sqrt(1.2) of the way for the size.
TEST(ShowMotion, ReadyMadeMotionsAtTheFirstMiddleAndLastFrame)
{
    const double w = 400 / 1.2, h = 225 / 1.2;
    // The size changes by equal ratios, so half way is the geometric mean: the square root of 400
    // * 333.33 is 365.15, which is 400 / sqrt(1.2).
    const double mw = 400 / std::sqrt(1.2), mh = 225 / std::sqrt(1.2);
    // For auto, 300x600 is covered by 300x168.75, and divided by 1.2 the view is 250x140.625. It
    // is centred at x = (300 - 250) / 2 = 25 and can travel 600 - 140.625 = 459.375 down. Entry 0
    // goes down the picture and entry 1 comes back up.
    struct Row
    {
        const char *name;
        QSize picture;
        int entry;
        QRectF first, middle, last;
    } rows[] = {
        {"zoom-in",
         {400, 300},
         0,
         {0, 37.5, 400, 225},
         {200 - mw / 2, 150 - mh / 2, mw, mh},
         {200 - w / 2, 150 - h / 2, w, h}},
        {"zoom-out",
         {400, 300},
         0,
         {200 - w / 2, 150 - h / 2, w, h},
         {200 - mw / 2, 150 - mh / 2, mw, mh},
         {0, 37.5, 400, 225}},
        {"pan-left",
         {400, 300},
         0,
         {0, 150 - h / 2, w, h},
         {(400 - w) / 2, 150 - h / 2, w, h},
         {400 - w, 150 - h / 2, w, h}},
        {"pan-right",
         {400, 300},
         0,
         {400 - w, 150 - h / 2, w, h},
         {(400 - w) / 2, 150 - h / 2, w, h},
         {0, 150 - h / 2, w, h}},
        {"pan-up",
         {400, 300},
         0,
         {200 - w / 2, 0, w, h},
         {200 - w / 2, (300 - h) / 2, w, h},
         {200 - w / 2, 300 - h, w, h}},
        {"pan-down",
         {400, 300},
         0,
         {200 - w / 2, 300 - h, w, h},
         {200 - w / 2, (300 - h) / 2, w, h},
         {200 - w / 2, 0, w, h}},
        // Portraits pan upright, panoramas sideways, the others zoom, in turn by entry.
        {"auto",
         {300, 600},
         0,
         {25, 0, 250, 140.625},
         {25, 229.6875, 250, 140.625},
         {25, 459.375, 250, 140.625}},
        {"auto",
         {300, 600},
         1,
         {25, 459.375, 250, 140.625},
         {25, 229.6875, 250, 140.625},
         {25, 0, 250, 140.625}},
        {"auto",
         {1600, 200},
         0,
         {0, 16.6666666666666667, 296.2962962962963, 166.6666666666666667},
         {651.8518518518518, 16.6666666666666667, 296.2962962962963, 166.6666666666666667},
         {1303.7037037037037, 16.6666666666666667, 296.2962962962963, 166.6666666666666667}},
        {"auto",
         {400, 300},
         1,
         {200 - w / 2, 150 - h / 2, w, h},
         {200 - mw / 2, 150 - mh / 2, mw, mh},
         {0, 37.5, 400, 225}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.name) + " entry " + std::to_string(row.entry));
        // Only the kind is set, so the expected numbers depend on the default strength of 0.2 and
        // on an easing that keeps the middle in the middle. Changing those defaults changes this
        // table.
        compose::PictureMotion motion;
        motion.kind = *compose::motionNamed(row.name);
        const auto path = compose::resolveMotion(motion, row.picture, {160, 90}, row.entry);
        ASSERT_TRUE(path);
        expectRect(compose::rectangleAt(*path, 0, 11), row.first);
        // Eleven frames have ten steps, so frame 5 is exactly half way and frame 10 is the end.
        expectRect(compose::rectangleAt(*path, 5, 11), row.middle);
        expectRect(compose::rectangleAt(*path, 10, 11), row.last);
    }
}

TEST(ShowMotion, RectanglesMoveTheCentreLinearlyAndTheSizeGeometrically)
{
    const compose::MotionPath path {{10, 20, 100, 50}, {50, 40, 400, 200}, compose::Easing::Linear};
    // Equal ratios of size from frame to frame: the zoom speed is constant.
    double ratio = 0;
    // Frame i is compared with frame i + 1, so i stops at 7: the last of the 9 frames is 8. The
    // centre goes from x = 60 to 250, which is 23.75 a step.
    for (int i = 0; i < 8; ++i) {
        const QRectF a = compose::rectangleAt(path, i, 9);
        const QRectF b = compose::rectangleAt(path, i + 1, 9);
        EXPECT_NEAR(b.center().x() - a.center().x(), (250.0 - 60.0) / 8, 1e-9);
        // The first step has no earlier ratio to compare with; it only sets the one that later
        // steps must repeat.
        if (i > 0) {
            EXPECT_NEAR(b.width() / a.width(), ratio, 1e-12);
        }
        ratio = b.width() / a.width();
    }
    // The width grows from 100 to 400, four times in 8 equal ratios, about 1.189 each.
    EXPECT_NEAR(ratio, std::pow(4.0, 1.0 / 8), 1e-12);
    EXPECT_EQ(compose::rectangleAt(path, 0, 9), path.from);
    EXPECT_EQ(compose::rectangleAt(path, 8, 9), path.to);
    // A single frame has no steps to divide the way into; it shows the start.
    EXPECT_EQ(compose::rectangleAt(path, 0, 1), path.from);
}

TEST(ShowMotion, EaseInOutStartsAndEndsSlowly)
{
    // Both rectangles have the same size, so the left edge alone shows the easing. The expected
    // values fit 3t² - 2t³: at t = 0.9 that is 2.43 - 1.458 = 0.972, or 97.2 of 100, the mirror of
    // 2.8 at t = 0.1.
    const compose::MotionPath path {
        {0, 0, 100, 100}, {100, 0, 100, 100}, compose::Easing::EaseInOut};
    // t = 0.1 eased to 0.028; the middle stays in the middle.
    EXPECT_NEAR(compose::rectangleAt(path, 1, 11).left(), 2.8, 1e-9);
    EXPECT_NEAR(compose::rectangleAt(path, 5, 11).left(), 50, 1e-9);
    EXPECT_NEAR(compose::rectangleAt(path, 9, 11).left(), 97.2, 1e-9);
}

TEST(ShowMotion, NoneAndRandomChoices)
{
    compose::PictureMotion motion;
    // A default motion moves nothing and resolves to no path.
    EXPECT_FALSE(compose::resolveMotion(motion, {400, 300}, {160, 90}, 0));
    // Random picks a ready-made motion from the entry alone: the same every time.
    motion.kind = compose::MotionKind::Random;
    const auto first = compose::resolveMotion(motion, {400, 300}, {160, 90}, 3);
    const auto again = compose::resolveMotion(motion, {400, 300}, {160, 90}, 3);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->from, again->from);
    EXPECT_EQ(first->to, again->to);
    bool differs = false;
    // Neighbouring entries may draw the same motion, so one difference among twelve is enough.
    // Entry 3 is among them and cannot differ from itself.
    for (int entry = 0; entry < 12; ++entry) {
        const auto other = compose::resolveMotion(motion, {400, 300}, {160, 90}, entry);
        differs = differs || other->from != first->from || other->to != first->to;
    }
    EXPECT_TRUE(differs);
    // Random has to become a concrete transition, and not a cut, which would show no transition at
    // all.
    EXPECT_NE(compose::resolveTransition(compose::TransitionKind::Random, 0),
              compose::TransitionKind::Random);
    EXPECT_NE(compose::resolveTransition(compose::TransitionKind::Random, 0),
              compose::TransitionKind::Cut);
}

TEST(ShowMotion, NamesGoBothWays)
{
    // Going through the library's own lists means a kind added there without a matching name fails
    // here.
    for (const compose::MotionKind kind : compose::readyMadeMotions())
        EXPECT_EQ(compose::motionNamed(compose::motionName(kind)), kind);
    for (const compose::TransitionKind kind : compose::transitionKinds())
        EXPECT_EQ(compose::transitionNamed(compose::transitionName(kind)), kind);
    // Only whole names count: "zoom" is the beginning of "zoom-in" and still gives nothing.
    EXPECT_FALSE(compose::motionNamed("zoom"));
    EXPECT_FALSE(compose::transitionNamed("dissolve"));
    EXPECT_EQ(compose::easingNamed("ease-in-out"), compose::Easing::EaseInOut);
}
