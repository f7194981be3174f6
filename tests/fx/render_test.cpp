/*
 * Checks that EffectRender applies an effect to the picture it was given rather than to the last
 * result, and that it hands back 24-bit pictures. Expected pictures come from calling the effect
 * routine directly on a deep copy, or from colours known beforehand.
 */
#include "fx/effect_render.h"
#include "fx/effect_table.h"
#include "fx/effects/blur.h"
#include "fx/effects/tone.h"
#include "imaging/error.h"
#include "tests/fx/pictures.h"

#include <gtest/gtest.h>

using fxtest::Bgr;

namespace {

TEST(EffectRender, EveryRenderStartsFromTheIncomingPicture)
{
    const QImage incoming = fxtest::patterned(9, 7);
    fx::EffectRender render(incoming);
    const int contrast = fx::findEffect("contrast");
    const QImage first = render.render(contrast, 80, 1);
    EXPECT_EQ(render.render(contrast, 80, 1), first);

    QImage expected = incoming.copy();
    fx::contrast(fxtest::view(expected), 80);
    EXPECT_EQ(first, expected);

    // This result is thrown away: were it the input of the next render, the picture would be
    // blurred twice and no longer match one pass.
    render.render(fx::findEffect("split blur"), 3, 1);
    QImage blurred = incoming.copy();
    fx::splitBlur(fxtest::view(blurred), 3);
    EXPECT_EQ(render.render(fx::findEffect("split blur"), 3, 1), blurred);
    EXPECT_EQ(render.base(), incoming);
}

TEST(EffectRender, EarlierResultsStayAsTheyWere)
{
    fx::EffectRender render(fxtest::filled(4, 4, {10, 20, 30}));
    const QImage bright = render.render(fx::findEffect("brightness"), 100, 1);
    // A deep copy, because a plain QImage assignment would share pixels with bright and could
    // change along with it.
    const QImage copy = bright.copy();
    render.render(fx::findEffect("solarize"), 1, 1);
    EXPECT_EQ(bright, copy);
}

TEST(EffectRender, WorksOnA24BitCopyOfAnyPicture)
{
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(1);
    fx::EffectRender render(indexed);
    const QImage result = render.render(fx::findEffect("posterize"), 1, 1);
    EXPECT_EQ(result.format(), QImage::Format_BGR888);
    EXPECT_EQ(fxtest::at(result, 2, 1), (Bgr {255, 0, 0}));
}

TEST(EffectRender, RefusesAnIndexOutsideTheTable)
{
    fx::EffectRender render(fxtest::filled(2, 2, {0, 0, 0}));
    // Holds while the table has at most 53 entries; a 54th would make index 53 valid.
    EXPECT_THROW(render.render(53, 1, 1), pictoreel::Error);
    EXPECT_THROW(render.render(-1, 1, 1), pictoreel::Error);
}

} // namespace
