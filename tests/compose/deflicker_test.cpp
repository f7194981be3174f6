/*
 * Checks that deflickering removes random exposure jumps while a slow change of brightness
 * survives. Synthetic pictures are exposed by given offsets, measured, corrected with gains worked
 * out from the whole series of lumas, and measured again. The tests compare the two series, or
 * give deflickerGains short hand-made lists.
 */
#include "compose/deflicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr int frames = 100;

// A dim gradient photographed at `ev` exposure steps above its own: linear light times 2^ev,
// stored with a gamma of 2.2.
QImage exposed(double ev)
{
    QImage picture(32, 24, QImage::Format_BGR888);
    // Three steps multiply the stored values by 2^(3 / 2.2), about 2.57. The brightest base value
    // is 12 + 31 + 23 + 10 = 76, which becomes about 196, so the ramps below do not clip at 255.
    const double factor = std::pow(2.0, ev / 2.2);
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t *row = picture.scanLine(y);
        for (int x = 0; x < picture.width() * 3; ++x)
            row[x]
                = std::uint8_t(std::lrint(std::min(255.0, (12 + x / 3 + y + x % 3 * 5) * factor)));
    }
    return picture;
}

// Random exposure offsets, uniform in -0.3 .. 0.3 EV, drawn independently.
std::vector<double> flicker()
{
    std::vector<double> offsets;
    std::uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        // Unsigned arithmetic wraps at 2^32; the top 24 bits become a fraction from 0 to just
        // under 1. The first is about 0.0204, an offset of about -0.288.
        seed = seed * 1664525u + 1013904223u;
        offsets.push_back(-0.3 + 0.6 * (seed >> 8) / double(1u << 24));
    }
    return offsets;
}

// The mean luma of each frame of exposures `ev` before and after deflickering.
struct Lumas
{
    std::vector<double> before, after;
};

Lumas deflicker(const std::vector<double> &ev, double strength)
{
    std::vector<QImage> pictures;
    Lumas run;
    for (const double e : ev) {
        pictures.push_back(exposed(e));
        run.before.push_back(compose::meanLuma(pictures.back()));
    }
    // The gains need the whole series, so every luma is measured before the first picture is
    // changed.
    const std::vector<double> gains = compose::deflickerGains(run.before, strength);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        compose::applyGain(pictures[i], gains[i]);
        run.after.push_back(compose::meanLuma(pictures[i]));
    }
    return run;
}

// Standard deviation of the frame-to-frame changes. Taking off their mean leaves a steady climb at
// 0, while lumas 10, 12, 11 change by 2 and -1 and give 1.5. Fewer than two lumas give 0.
double changeDeviation(const std::vector<double> &luma)
{
    std::vector<double> changes;
    for (std::size_t i = 1; i < luma.size(); ++i)
        changes.push_back(luma[i] - luma[i - 1]);
    double mean = 0;
    for (const double c : changes)
        mean += c / double(changes.size());
    double variance = 0;
    for (const double c : changes)
        variance += (c - mean) * (c - mean) / double(changes.size());
    return std::sqrt(variance);
}

std::vector<double> ramp(double evs)
{
    std::vector<double> ev;
    for (int i = 0; i < frames; ++i)
        ev.push_back(evs * i / (frames - 1));
    return ev;
}

} // namespace

TEST(Deflicker, RandomExposureStepsFallByFourFifths)
{
    const Lumas run = deflicker(flicker(), 1.0);
    const double before = changeDeviation(run.before), after = changeDeviation(run.after);
    ASSERT_GT(before, 1.0);
    EXPECT_LE(after, 0.2 * before) << before << " -> " << after;
}

TEST(Deflicker, ARampOfThreeStepsKeepsItsCourse)
{
    struct Row
    {
        const char *name;
        std::vector<double> ev;
        double tolerance;
    };
    std::vector<double> flickering = ramp(3.0);
    const std::vector<double> offsets = flicker();
    for (int i = 0; i < frames; ++i)
        flickering[std::size_t(i)] += offsets[std::size_t(i)];
    const Row rows[] = {{"brightening", ramp(3.0), 0.05},
                        {"darkening", ramp(-3.0), 0.05},
                        {"brightening with flicker", flickering, 0.05}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The course is the luma of the ramp without flicker, before any gain. The flickering ramp
        // still ends at 2.7 or more, so the sign of its last entry picks the right direction.
        const std::vector<double> course
            = deflicker(ramp(row.ev.back() > 0 ? 3.0 : -3.0), 0).before;
        const Lumas run = deflicker(row.ev, 1.0);
        for (int i = 5; i < frames - 5; ++i)
            EXPECT_NEAR(run.after[std::size_t(i)] / course[std::size_t(i)], 1.0, row.tolerance)
                << "frame " << i;
    }
}

TEST(Deflicker, StrengthGoesPartOfTheWay)
{
    const std::vector<double> lumas {100, 100, 50, 100, 100};
    for (const double strength : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(strength);
        // At full strength the gain of 2^0.8, about 1.74, lifts 50 to about 87; at half strength
        // it is 2^0.4, about 1.32.
        const std::vector<double> gains = compose::deflickerGains(lumas, strength, 2);
        // The dark frame's neighbourhood averages to 100 * 2^(-1/5) in exposure steps.
        EXPECT_NEAR(gains[2], std::pow(std::pow(2.0, 0.8), strength), 1e-9);
        // The end frames have no neighbours on one side: they are left alone.
        EXPECT_DOUBLE_EQ(gains[0], 1.0);
        EXPECT_DOUBLE_EQ(gains[4], 1.0);
    }
    EXPECT_TRUE(compose::deflickerGains({}, 1.0).empty());
    EXPECT_GT(compose::deflickerGains({0, 0, 80}, 1.0)[1], 1.0); // a black frame is no error
}
