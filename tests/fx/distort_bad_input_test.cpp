#include "distort_render.h"

#include "fx/effect_table.h"

#include <gtest/gtest.h>

#include <string>

using distort_test::patterned;
using distort_test::Render;

namespace {

const char *const kEntries[] = {
    "fisheye",           "wave",         "wave extra",      "wave inference", "wings",
    "wings down",        "wings up",     "wings fold",      "wings touche",   "wings flyer",
    "wings flipover",    "wings wavy",   "squeezehor",      "squeezetop",     "squeezebottom",
    "squeezediamond",    "squeezewaste", "squeezeround",    "squeezeround2",  "splitround",
    "splitwaste",        "shear",        "plasma",          "mandelbrot",     "julia",
    "triangles",         "ripple tooth", "ripple triangle", "ripple random",  "texturize tile",
    "texturize overlap", "map",          "squeezeVert",
};

struct Size
{
    int width;
    int height;
};

// Runs the entry at every corner of its slider and extra bar ranges; the pictures that are
// only read must come out unchanged, and the sanitizers watch every access.
void runAtTheCorners(const char *effect, const QImage &picture)
{
    const fx::EffectEntry &entry = fx::effectTable[fx::findEffect(effect)];
    for (int s : {entry.sliderMin, entry.sliderMax})
        for (int e : {entry.extraMin, entry.extraMax}) {
            Render render(picture);
            const QImage result = render.run(effect, s, e);
            ASSERT_EQ(result.size(), picture.size()) << effect << " s " << s << " e " << e;
            ASSERT_EQ(render.source, picture) << effect << " s " << s << " e " << e;
            ASSERT_EQ(render.map, picture) << effect << " s " << s << " e " << e;
        }
}

} // namespace

TEST(DistortBadInput, EveryEntryIsInTheTable)
{
    for (const char *effect : kEntries)
        EXPECT_GE(fx::findEffect(effect), 0) << effect;
}

TEST(DistortBadInput, SmallAndThinPicturesAtEveryBoundary)
{
    const Size sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 7}};
    for (const Size size : sizes) {
        const QImage picture = patterned(size.width, size.height);
        for (const char *effect : kEntries)
            runAtTheCorners(effect, picture);
    }
}

TEST(DistortBadInput, OddSizedPictureAtEveryBoundary)
{
    const QImage picture = patterned(641, 479);
    for (const char *effect : kEntries)
        runAtTheCorners(effect, picture);
}
