#include "fx/effects/brightness_lift.h"
#include "fx/effects/column_scatter.h"
#include "imaging/numeric.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The ring that brightness map and ripple random move pixels through, each of its ways against
// the plain rule on awkward sizes, and map's lifts in vector form against the table.
namespace {

using ScatterPath = std::function<void(const imaging::RowView &, int, int,
                                       const fx::ColumnScatter &, fx::RowMoves, void *)>;

std::vector<std::pair<std::string, ScatterPath>> scatterPaths()
{
    std::vector<std::pair<std::string, ScatterPath>> paths;
    for (const imaging::SimdLevel level : simdtest::runnableLevels())
        paths.emplace_back(
            imaging::simdLevelName(level),
            [kernels = fx::columnKernelsFor(level)](const imaging::RowView &view, int first,
                                                    int end, const fx::ColumnScatter &plan,
                                                    fx::RowMoves moves, void *context) {
                fx::scatterAlongColumnsWith(kernels, view, first, end, plan, moves, context);
            });
    return paths;
}

std::uint32_t scatterHash(std::uint32_t value)
{
    value ^= value >> 16;
    value *= 0x7feb352d;
    value ^= value >> 15;
    value *= 0x846ca68b;
    return value ^ value >> 16;
}

// A picture with guard bytes: a row's padding and a stretch after the last row, filled with
// what no pixel holds.
struct GuardedPicture
{
    static constexpr std::uint8_t kGuard = 0xa5;

    GuardedPicture(int width, int height, std::uint32_t seed)
        : width(width)
        , height(height)
        , stride(3 * width + 7)
        , bytes(static_cast<std::size_t>(stride) * height + 64, kGuard)
    {
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < 3 * width; ++i)
                bytes[y * stride + i]
                    = static_cast<std::uint8_t>(scatterHash(seed + y * 7919u + i) % 0xa5);
    }

    imaging::RowView view() { return {bytes.data(), width, height, stride}; }

    int width;
    int height;
    std::ptrdiff_t stride;
    std::vector<std::uint8_t> bytes;
};

// Rows that stay, and how far each pixel moves back, from a hash of its place: no more than
// the reach nor the rows visited before.
struct HashedMoves
{
    bool operator()(int y, int first, const std::uint32_t *, int count, int *back) const
    {
        if (scatterHash(y * 31u + 5) % 5 == 0)
            return false;
        const int visited = (y - plan.firstRow) * plan.direction;
        for (int i = 0; i < count; ++i)
            back[i] = static_cast<int>(scatterHash(y * 65537u + first + i)
                                       % (std::min(plan.reach, visited) + 1u));
        return true;
    }

    fx::ColumnScatter plan;
};

// The rule read straight: rows in visiting order, each moving pixel copied from the untouched
// picture onto its row, the one visited last winning.
void scatterByTheRule(GuardedPicture &picture, int first, int end, const fx::ColumnScatter &plan)
{
    const std::vector<std::uint8_t> original = picture.bytes;
    const HashedMoves moves {plan};
    std::vector<std::uint32_t> pixels(end - first);
    std::vector<int> back(end - first);
    for (int visit = 0; visit < plan.rows; ++visit) {
        const int y = plan.firstRow + visit * plan.direction;
        if (!moves(y, first, pixels.data(), end - first, back.data()))
            continue;
        for (int x = first; x < end; ++x) {
            const int to = y - back[x - first] * plan.direction;
            std::memcpy(&picture.bytes[to * picture.stride + 3 * x],
                        &original[y * picture.stride + 3 * x], 3);
        }
    }
}

TEST(ColumnScatter, EveryPathFollowsTheRuleOnAwkwardSizes)
{
    struct Case
    {
        int width, height, first, end;
        int direction, reach;
    };
    const Case cases[] = {
        {1, 1, 0, 1, 1, 0}, // one pixel
        {1, 9, 0, 1, -1, 3}, // one column
        {5, 40, 0, 5, 1, 7},       {17, 33, 0, 17, -1, 32}, // reach = the rows visited
        {127, 12, 0, 127, 1, 100}, // reach beyond the picture
        {129, 20, 0, 129, -1, 5}, // one strip and one pixel
        {300, 25, 64, 257, 1, 9}, // a band inside the picture
        {3, 500, 0, 3, 1, 99}, // tall and thin
        {260, 7, 0, 260, -1, 0}, // nothing moves
    };
    for (const auto &[name, path] : scatterPaths())
        for (const Case &c : cases) {
            GuardedPicture picture(c.width, c.height, 11);
            GuardedPicture expected = picture;
            const fx::ColumnScatter plan {c.direction > 0 ? 0 : c.height - 1, c.height, c.direction,
                                          c.reach};
            HashedMoves moves {plan};
            path(
                picture.view(), c.first, c.end, plan,
                [](void *context, int y, int x, const std::uint32_t *pixels, int count, int *back) {
                    return (*static_cast<HashedMoves *>(context))(y, x, pixels, count, back);
                },
                &moves);
            scatterByTheRule(expected, c.first, c.end, plan);
            EXPECT_EQ(picture.bytes, expected.bytes)
                << name << " " << c.width << "x" << c.height << " columns " << c.first << ".."
                << c.end << " direction " << c.direction << " reach " << c.reach;
        }
}

// Rows visited are handed their pixels whole, in the low three bytes.
TEST(ColumnScatter, HandsEachRowItsOwnPixels)
{
    for (const auto &[name, path] : scatterPaths()) {
        GuardedPicture picture(131, 4, 3);
        const fx::ColumnScatter plan {3, 4, -1, 2};
        int mismatches = 0;
        auto check = [&](int y, int first, const std::uint32_t *pixels, int count, int *) {
            for (int i = 0; i < count; ++i) {
                std::uint32_t expected = 0;
                std::memcpy(&expected, &picture.bytes[y * picture.stride + 3 * (first + i)], 3);
                mismatches += (pixels[i] & 0xffffff) != expected;
            }
            return false;
        };
        path(
            picture.view(), 0, 131, plan,
            [](void *context, int y, int x, const std::uint32_t *pixels, int count, int *back) {
                return (*static_cast<decltype(check) *>(context))(y, x, pixels, count, back);
            },
            &check);
        EXPECT_EQ(mismatches, 0) << name;
    }
}

// Every sum of three channels, the fourth byte set to show it is ignored.
std::vector<std::uint32_t> pixelsOfEverySum()
{
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t sum = 0; sum <= 765; ++sum) {
        const std::uint32_t blue = std::min(sum, 255u);
        const std::uint32_t green = std::min(sum - blue, 255u);
        const std::uint32_t red = sum - blue - green;
        pixels.push_back(0xab000000u | red << 16 | green << 8 | blue);
    }
    return pixels;
}

TEST(BrightnessLift, VectorLiftsEqualTheRoundedTable)
{
    const std::vector<std::uint32_t> pixels = pixelsOfEverySum();
    const int count = static_cast<int>(pixels.size());
    for (int amount : {1, 2, 37, 100, 255, 765, 1000, 65535, 1 << 22, (1 << 22) + 1}) {
        const fx::BrightnessLift lift(amount);
        for (int y : {0, 1, 50, 100, 1 << 30}) {
            std::vector<int> plain(count);
            fx::liftsPlain(lift.table(), y, pixels.data(), count, plain.data());
            for (int sum = 0; sum < count; ++sum) {
                const int rise
                    = static_cast<int>(imaging::roundHalfEven(sum / 3.0 / 255.0 * amount));
                ASSERT_EQ(plain[sum], rise <= y ? rise : 0) << amount << " " << sum;
            }
            // Counts that end inside a vector too.
            for (const imaging::SimdLevel level : simdtest::runnableLevels())
                for (int end : {count, 17, 5}) {
                    std::vector<int> vector(count, -1);
                    fx::columnKernelsFor(level).lifts(lift.table(), y, pixels.data(), end,
                                                      vector.data());
                    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + end, vector.begin()))
                        << "amount " << amount << " row " << y << " count " << end << " "
                        << imaging::simdLevelName(level);
                    if (end < count) {
                        EXPECT_EQ(vector[end], -1) << "written past the count " << end;
                    }
                }
        }
    }
}

} // namespace
