#include "fx/effect_render.h"
#include "fx/effect_table.h"
#include "fx/effects/row_bands.h"
#include "imaging/random.h"
#include "tests/fx/golden_checksums.h"
#include "tests/fx/pictures.h"
#include "tests/fx/row_threads_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

// Every effect at several positions on a small and a medium picture, against checksums
// recorded from the plain one-row-at-a-time routines: a faster routine must give the same
// pixels, on one core as on two.
namespace {

std::uint64_t checksum(const QImage &picture)
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint64_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    // The size goes in first, so the hash depends on the shape as well as the bytes.
    mix(static_cast<std::uint64_t>(picture.width()));
    mix(static_cast<std::uint64_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t *row = picture.constScanLine(y);
        // Stops at 3 * width because QImage pads its lines to four bytes: 37 pixels take 111 bytes
        // of a 112-byte line.
        for (int i = 0; i < 3 * picture.width(); ++i)
            mix(row[i]);
    }
    return hash;
}

constexpr std::uint32_t kNoiseSeed = 20261215;

// long double is the x87 extended type (64-bit mantissa) on x86-64 and IEEE quad (113 bits) on
// aarch64: the effects that work in extended precision round a few pixels of the medium
// picture the other way there. Their checksums where long double is quad.
struct QuadPrecisionRow
{
    const char *effect;
    int s;
    int e;
    std::uint64_t medium;
};
constexpr QuadPrecisionRow kQuadPrecisionRows[] = {
    {"squeezediamond", 1, 0, 0x285219871a2301b5},   {"squeezediamond", 1, 1, 0x285219871a2301b5},
    {"squeezediamond", 85, 17, 0xc00d87a81bffb60b}, {"splitwaste", 1, 0, 0x0ff85b7c28105ebb},
    {"splitwaste", 1, 1, 0x0ff85b7c28105ebb},       {"splitwaste", 85, 17, 0xcc65251f8e4f7221},
    {"shear", 100, 300, 0x1db466de5076a8f4},
};

std::uint64_t expectedMedium(const fxtest::GoldenRow &row)
{
    if (std::numeric_limits<long double>::digits != 113)
        return row.medium;
    for (const QuadPrecisionRow &quad : kQuadPrecisionRows)
        if (std::string_view(quad.effect) == row.effect && quad.s == row.s && quad.e == row.e)
            return quad.medium;
    return row.medium;
}

class GoldenChecksums : public fxtest::OnRowThreads
{
};

TEST_P(GoldenChecksums, EveryEffectGivesTheRecordedPixels)
{
    fx::EffectRender small(fxtest::patterned(37, 23, 5));
    fx::EffectRender medium(fxtest::patterned(361, 271, 9));
    for (const fxtest::GoldenRow &row : fxtest::kGoldenRows) {
        const int index = fx::findEffect(row.effect);
        ASSERT_GE(index, 0) << row.effect;
        for (auto [render, expected, size] :
             {std::tuple {&small, row.small, "small"},
              std::tuple {&medium, expectedMedium(row), "medium"}}) {
            imaging::processRandom().setSeed(kNoiseSeed);
            const std::uint64_t actual = checksum(render->render(index, row.s, row.e));
            char hex[24];
            std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(actual));
            EXPECT_EQ(actual, expected) << row.effect << " s=" << row.s << " e=" << row.e << " "
                                        << size << " gives " << hex;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoCores, GoldenChecksums, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "_threads";
                         });

} // namespace
