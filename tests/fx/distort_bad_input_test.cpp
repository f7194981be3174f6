/*
 * Runs the listed distortion effects at the ends of their slider and extra bar ranges, on tiny,
 * thin and odd-sized pictures. Ranges come from the effect table, so a changed limit is picked up
 * without touching the tests. runAt() checks the size of the result and that the inputs are
 * intact, not what the picture looks like.
 */
#include "distort_render.h"

#include "fx/effect_table.h"

#include <gtest/gtest.h>

#include <initializer_list>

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

struct Position
{
    int s;
    int e;
};

// Runs the entry at the given slider and extra bar positions; the pictures that are only
// read must come out unchanged, and the sanitizers watch every access.
void runAt(const char *effect, const QImage &picture, std::initializer_list<Position> positions)
{
    for (const Position at : positions) {
        // A fresh Render for each position, so no run starts from what an earlier one left behind.
        Render render(picture);
        const QImage result = render.run(effect, at.s, at.e);
        ASSERT_EQ(result.size(), picture.size()) << effect << " s " << at.s << " e " << at.e;
        ASSERT_EQ(render.source, picture) << effect << " s " << at.s << " e " << at.e;
        ASSERT_EQ(render.map, picture) << effect << " s " << at.s << " e " << at.e;
    }
}

// The name has to be in the table: findEffect() gives a negative number for an unknown one, which
// would index before the first entry. EveryEntryIsInTheTable checks the names used here.
const fx::EffectEntry &entryOf(const char *effect)
{
    return fx::effectTable[fx::findEffect(effect)];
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
    // Five sizes, 33 effects and four corners of the ranges make 660 renders, which stays quick
    // because the largest picture has 21 pixels.
    for (const Size size : sizes) {
        const QImage picture = patterned(size.width, size.height);
        for (const char *effect : kEntries) {
            const fx::EffectEntry &entry = entryOf(effect);
            runAt(effect, picture,
                  {{entry.sliderMin, entry.extraMin},
                   {entry.sliderMin, entry.extraMax},
                   {entry.sliderMax, entry.extraMin},
                   {entry.sliderMax, entry.extraMax}});
        }
    }
}

// Two opposite corners only: the large picture is slow under the sanitizers, and the small
// ones above already take every corner.
TEST(DistortBadInput, OddSizedPictureAtOppositeCorners)
{
    // Both sides are odd, so halving either one leaves a remainder.
    const QImage picture = patterned(641, 479);
    for (const char *effect : kEntries) {
        const fx::EffectEntry &entry = entryOf(effect);
        runAt(effect, picture,
              {{entry.sliderMin, entry.extraMin}, {entry.sliderMax, entry.extraMax}});
    }
}
