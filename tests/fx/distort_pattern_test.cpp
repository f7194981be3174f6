/*
 * Checks plasma and the two fractal effects against results that can be worked out by hand instead
 * of stored pictures. The plasma tests set up a Render and change its map or working picture
 * before running it; the fractal tests compare colours at chosen pixels or whole pictures.
 */
#include "distort_render.h"

#include <gtest/gtest.h>

#include <algorithm>

using distort_test::filled;
using distort_test::patterned;
using distort_test::render;
using distort_test::Render;

TEST(Plasma, ZeroMapMovesThePictureUpByL)
{
    const QImage picture = patterned(20, 30);
    for (int s : {1, 5, 12}) {
        Render r(picture);
        r.map.fill(QColor(200, 100, 0)); // only the blue byte counts
        const QImage result = r.run("plasma", s, 10);
        // The shift is at least 5 rows: s = 1 and s = 5 both give 5, s = 12 gives 12.
        const int length = std::max(s, 5);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 20; ++x) {
                // A pixel whose source row would lie below the picture keeps its own. With length
                // 12, row 17 reads row 29, while row 18 stays row 18.
                const int from = y + length < 30 ? y + length : y;
                ASSERT_EQ(result.pixel(x, y), picture.pixel(x, from)) << s << ":" << x << "," << y;
            }
    }
}

TEST(Plasma, SliderOneToFiveGiveTheSamePicture)
{
    const QImage picture = patterned(25, 25);
    for (int e : {10, 77, 300}) {
        const QImage atOne = render(picture, "plasma", 1, e);
        for (int s = 2; s <= 5; ++s)
            EXPECT_EQ(render(picture, "plasma", s, e), atOne) << s << " " << e;
        // 6 is the first position above the minimum length of 5, so the picture has to change
        // here.
        EXPECT_NE(render(picture, "plasma", 6, e), atOne) << e;
    }
}

TEST(Plasma, ReadsTheSourceNotTheWorkingPicture)
{
    Render r(patterned(16, 16));
    // With the working picture black, a pixel read from it instead of the source would show up as
    // black.
    r.working.fill(Qt::black);
    const QImage result = r.run("plasma", 5, 300);
    // Blue 46 at (8, 0): angle 46 / 300 takes the pixel 1 column left and 5 rows down.
    EXPECT_EQ(result.pixel(8, 0), r.source.pixel(7, 5));
}

TEST(Fractal, IgnoresThePictureItPaints)
{
    for (const char *effect : {"mandelbrot", "julia"})
        for (int s : {1, 50, 100})
            EXPECT_EQ(render(patterned(64, 48), effect, s),
                      render(filled(64, 48, qRgb(9, 9, 9)), effect, s))
                << effect << " " << s;
}

TEST(Fractal, MandelbrotAtOneShowsTheSetInNavy)
{
    const QImage result = render(patterned(300, 300), "mandelbrot", 1);
    EXPECT_EQ(result.pixel(150, 150), qRgb(0, 0, 0));
    for (int y = 0; y < 300; ++y)
        ASSERT_EQ(result.pixel(0, y), qRgb(0, 0, 128)) << y;
}

TEST(Fractal, MandelbrotAt100ShowsOnlyEarlyEscapes)
{
    const QImage result = render(patterned(120, 90), "mandelbrot", 100);
    const QRgb green = qRgb(0, 128, 0);
    const QRgb aqua = qRgb(0, 255, 255);
    const QRgb red = qRgb(255, 0, 0);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const QRgb colour = result.pixel(x, y);
            ASSERT_TRUE(colour == green || colour == aqua || colour == red) << x << "," << y;
        }
}

TEST(Fractal, JuliaPaintsPointsStartingOutsideRadiusTwoBlack)
{
    // The top-left corner at s = 1 is (-2.222, -1.491): squared magnitude above 4.
    const QImage result = render(patterned(300, 300), "julia", 1);
    // 2.222 squared plus 1.491 squared is about 7.16, so this point is outside before the first
    // step.
    EXPECT_EQ(result.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_NE(result, render(patterned(300, 300), "mandelbrot", 1));
}
