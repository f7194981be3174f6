#include "compose/transition_drawing.h"
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>

namespace {

// Each pixel's value says where it came from: base + 10 x column + row.
QImage coded(int width, int height, int base)
{
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::fill_n(picture.scanLine(y) + 3 * x, 3, std::uint8_t(base + 10 * x + y));
    return picture;
}

int at(const QImage &picture, int x, int y)
{
    return picture.constScanLine(y)[3 * x + 1];
}

QImage draw(compose::TransitionKind kind, int step, int steps, const QImage &current,
            const QImage &next)
{
    QImage out(current.size(), QImage::Format_BGR888);
    compose::drawTransition(kind, step, steps, current, next, out);
    return out;
}

} // namespace

// From 200 to 40 over D = 4 frames: a = 0.2, 0.4, 0.6, 0.8.
TEST(ShowTransition, BlendsWeighTheNextPictureByTheFormula)
{
    using compose::TransitionKind;
    struct Row
    {
        TransitionKind kind;
        int expected[4];
    } rows[] = {
        {TransitionKind::Crossfade, {168, 136, 104, 72}},
        // To the colour over the first half, out of it over the second.
        {TransitionKind::FadeBlack, {120, 40, 8, 24}},
        {TransitionKind::FadeWhite, {222, 244, 212, 126}},
    };
    const QImage current = solidPicture(6, 3, qRgb(200, 200, 200), QImage::Format_BGR888),
                 next = solidPicture(6, 3, qRgb(40, 40, 40), QImage::Format_BGR888);
    for (const Row &row : rows)
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(std::string(compose::transitionName(row.kind))
                         + " j=" + std::to_string(j));
            const QImage out = draw(row.kind, j, 4, current, next);
            EXPECT_NEAR(at(out, 0, 0), row.expected[j], 1);
            EXPECT_NEAR(at(out, 5, 2), row.expected[j], 1);
        }
    // An odd overlap goes through the colour itself on its middle frame.
    EXPECT_EQ(at(draw(TransitionKind::FadeBlack, 2, 5, current, next), 3, 1), 0);
    EXPECT_EQ(at(draw(TransitionKind::FadeWhite, 2, 5, current, next), 3, 1), 255);
}

// Every pair of bytes, over overlaps short and long: each blended byte is the formula's
// (current x (D + 1 - (j + 1)) + next x (j + 1) + (D + 1) / 2) / (D + 1), rounded down, exactly.
TEST(ShowTransition, BlendsRoundExactlyForEveryPairOfBytesAndOverlap)
{
    using compose::TransitionKind;
    QImage current(256, 256, QImage::Format_BGR888), next(256, 256, QImage::Format_BGR888);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            std::fill_n(current.scanLine(y) + 3 * x, 3, std::uint8_t(x));
            std::fill_n(next.scanLine(y) + 3 * x, 3, std::uint8_t(y));
        }
    for (const int steps : {1, 2, 25, 254, 255, 256, 300, 5000})
        for (const int step : {0, steps / 3, steps / 2, steps - 1}) {
            SCOPED_TRACE("j=" + std::to_string(step) + " of D=" + std::to_string(steps));
            const int whole = steps + 1, part = step + 1;
            const QImage fade = draw(TransitionKind::Crossfade, step, steps, current, next);
            const QImage black = draw(TransitionKind::FadeBlack, step, steps, current, next);
            int wrong = 0;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    wrong += at(fade, x, y) != (x * (whole - part) + y * part + whole / 2) / whole;
                    const int shown = 2 * part <= whole ? x : y;
                    const int weight = 2 * part <= whole ? whole - 2 * part : 2 * part - whole;
                    wrong += at(black, x, y) != (shown * weight + whole / 2) / whole;
                }
            EXPECT_EQ(wrong, 0);
        }
}

// A 10 x 4 frame; current coded from 0, next from 100. j = 1 of D = 4: a = 0.4, so 4 columns
// (round(4)) or 2 rows (round(1.6)) of the next picture.
TEST(ShowTransition, WipesAndSlidesAtTheExactColumnsAndRows)
{
    using compose::TransitionKind;
    const QImage current = coded(10, 4, 0), next = coded(10, 4, 100);
    struct Row
    {
        TransitionKind kind;
        int x, y;
        int expected; // the value of the pixel drawn at (x, y)
    } rows[] = {
        {TransitionKind::WipeLeft, 5, 0, 50},
        {TransitionKind::WipeLeft, 6, 0, 160},
        {TransitionKind::WipeRight, 3, 1, 131},
        {TransitionKind::WipeRight, 4, 1, 41},
        {TransitionKind::WipeUp, 2, 1, 21},
        {TransitionKind::WipeUp, 2, 2, 122},
        {TransitionKind::WipeDown, 2, 1, 121},
        {TransitionKind::WipeDown, 2, 2, 22},
        // Both pictures move: the current one's column 4 is at 0, the next one's 0 at 6.
        {TransitionKind::SlideLeft, 0, 0, 40},
        {TransitionKind::SlideLeft, 5, 0, 90},
        {TransitionKind::SlideLeft, 6, 0, 100},
        {TransitionKind::SlideLeft, 9, 3, 133},
        {TransitionKind::SlideRight, 0, 0, 160},
        {TransitionKind::SlideRight, 3, 0, 190},
        {TransitionKind::SlideRight, 4, 0, 0},
        {TransitionKind::SlideRight, 9, 2, 52},
        {TransitionKind::SlideUp, 0, 0, 2},
        {TransitionKind::SlideUp, 0, 1, 3},
        {TransitionKind::SlideUp, 0, 2, 100},
        {TransitionKind::SlideUp, 1, 3, 111},
        {TransitionKind::SlideDown, 0, 0, 102},
        {TransitionKind::SlideDown, 0, 1, 103},
        {TransitionKind::SlideDown, 0, 2, 0},
        {TransitionKind::SlideDown, 3, 3, 31},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(compose::transitionName(row.kind)) + " at " + std::to_string(row.x)
                     + "," + std::to_string(row.y));
        EXPECT_EQ(at(draw(row.kind, 1, 4, current, next), row.x, row.y), row.expected);
    }
}

// Drawn over the current picture itself, every kind gives the frame it draws elsewhere.
TEST(ShowTransition, DrawingInPlaceGivesTheSameFrame)
{
    using compose::TransitionKind;
    const QImage current = coded(10, 6, 0), next = coded(10, 6, 100);
    for (const TransitionKind kind :
         {TransitionKind::Crossfade, TransitionKind::FadeBlack, TransitionKind::FadeWhite,
          TransitionKind::WipeLeft, TransitionKind::WipeRight, TransitionKind::WipeUp,
          TransitionKind::WipeDown, TransitionKind::SlideLeft, TransitionKind::SlideRight,
          TransitionKind::SlideUp, TransitionKind::SlideDown})
        for (int step = 0; step < 4; ++step) {
            SCOPED_TRACE(std::string(compose::transitionName(kind)) + " j=" + std::to_string(step));
            QImage inPlace = current.copy();
            compose::drawTransition(kind, step, 4, inPlace, next, inPlace);
            EXPECT_EQ(inPlace, draw(kind, step, 4, current, next));
        }
}

// a x W = 2.5 and 7.5 round to the even 2 and 8.
TEST(ShowTransition, HalfColumnsRoundToEven)
{
    const QImage current = coded(10, 2, 0), next = coded(10, 2, 100);
    const QImage first = draw(compose::TransitionKind::WipeRight, 0, 3, current, next);
    EXPECT_EQ(at(first, 1, 0), 110);
    EXPECT_EQ(at(first, 2, 0), 20);
    const QImage third = draw(compose::TransitionKind::WipeRight, 2, 3, current, next);
    EXPECT_EQ(at(third, 7, 0), 170);
    EXPECT_EQ(at(third, 8, 0), 80);
}
