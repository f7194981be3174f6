#include "distort_render.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using distort_test::patterned;
using distort_test::render;

namespace {

const char *const kMembers[] = {"wings",        "wings down",  "wings up",       "wings fold",
                                "wings touche", "wings flyer", "wings flipover", "wings wavy"};

struct Shift
{
    const char *effect;
    int dx;
    int dy;
};

} // namespace

// With p = 1 every phase is 0, so each member moves the whole picture by fixed amounts:
// where a move folds back over the top or left edge, later pixels overwrite the folded ones.
TEST(Wings, PeriodOneMovesThePictureByTheTermsAtPhaseZero)
{
    const Shift shifts[] = {
        {"wings", 1, 1},          {"wings down", -1, 1},  {"wings up", 1, -1},
        {"wings fold", -1, -1},   {"wings touche", 1, 1}, {"wings flyer", 1, 1},
        {"wings flipover", 0, 0}, {"wings wavy", 0, 0},
    };
    const QImage picture = patterned(12, 9);
    for (const Shift &shift : shifts) {
        const QImage result = render(picture, shift.effect, 1, 1);
        for (int y = 2; y < 7; ++y)
            for (int x = 2; x < 10; ++x)
                ASSERT_EQ(result.pixel(x + shift.dx, y + shift.dy), picture.pixel(x, y))
                    << shift.effect << " " << x << "," << y;
    }
}

TEST(Wings, PeriodOneKeepsTheStripsNothingLandsOn)
{
    const QImage picture = patterned(12, 9);
    const QImage wings = render(picture, "wings", 1, 1);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(wings.pixel(x, 0), picture.pixel(x, 0)) << x;
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(wings.pixel(0, y), picture.pixel(0, y)) << y;

    // "wings down": column 0 lands on column 1 and column 2 overwrites it; nothing lands on
    // the last column or on row 0.
    const QImage down = render(picture, "wings down", 1, 1);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(down.pixel(1, y + 1), picture.pixel(2, y)) << y;
        EXPECT_EQ(down.pixel(11, y + 1), picture.pixel(11, y + 1)) << y;
    }
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(down.pixel(x, 0), picture.pixel(x, 0)) << x;
}

TEST(Wings, ToucheDiffersFromWingsOnlyWhereThePixelsCollide)
{
    const QImage picture = patterned(30, 25);
    for (int q : {1, 3, 17})
        EXPECT_EQ(render(picture, "wings touche", 1, q), render(picture, "wings", 1, q)) << q;
    EXPECT_NE(render(picture, "wings touche", 400, 6), render(picture, "wings", 400, 6));
}

TEST(Wings, EveryMemberMovesDifferently)
{
    const QImage picture = patterned(40, 30);
    std::set<std::string> seen;
    for (const char *member : kMembers) {
        const QImage result = render(picture, member, 13, 3);
        const auto bytes
            = std::string(reinterpret_cast<const char *>(result.constBits()), result.sizeInBytes());
        EXPECT_TRUE(seen.insert(bytes).second) << member;
    }
}

TEST(Wings, ScaleZeroLeavesTheSourcePicture)
{
    const QImage picture = patterned(17, 11);
    for (const char *member : kMembers)
        for (int p : {1, 7, 400})
            EXPECT_EQ(render(picture, member, p, 0), picture) << member << " p " << p;
}

TEST(Wings, TangentMembersDropPixelsFlungPastTheEdges)
{
    // At p = 400, q = 1 the column phase passes a quarter turn near column 1.57: the
    // tangent flings those pixels far off; the rest of the picture is still written.
    const QImage picture = patterned(60, 40);
    for (const char *member : {"wings flyer", "wings flipover"}) {
        const QImage result = render(picture, member, 400, 1);
        EXPECT_EQ(result.size(), picture.size());
        EXPECT_NE(result, picture) << member;
    }
}
