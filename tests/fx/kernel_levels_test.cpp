#include "fx/effects/brightness_lift.h"
#include "fx/effects/column_kernels.h"
#include "fx/effects/fisheye_kernels.h"
#include "fx/effects/fractal_kernels.h"
#include "fx/effects/noise_draws.h"
#include "fx/effects/pixel_kernels.h"
#include "fx/effects/seamless_kernels.h"
#include "fx/effects/smooth_kernels.h"
#include "fx/effects/wings_kernels.h"
#include "tests/imaging/guarded.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Every kernel of every effect family at every vector level against the plain kernel of its
// table, which is the reference: widths 1 to 67 pixels (every tail of the 16-, 32- and
// 64-lane steps), rows with odd strides and odd start addresses, and guard bytes on both
// sides of everything a kernel writes. A level this processor lacks is reported as skipped.
namespace {

using imaging::SimdLevel;
using simdtest::Guarded;
using Bytes = Guarded<std::uint8_t>;

constexpr int kMostPixels = 67;

class KernelLevels : public testing::TestWithParam<SimdLevel>
{
protected:
    void SetUp() override { SKIP_UNLESS_RUNNABLE(GetParam()); }
};

std::string where(int width)
{
    return "width " + std::to_string(width);
}

// Runs `run` on a copy of `start` with the plain table and with the tested one and compares
// every element, guards included.
template <typename Buffer, typename Run>
void expectSame(const Buffer &start, Run run, const std::string &what)
{
    Buffer plain = start;
    Buffer tested = start;
    run(plain, false);
    run(tested, true);
    ASSERT_TRUE(plain.guardsIntact()) << "plain wrote outside, " << what;
    ASSERT_TRUE(tested.guardsIntact()) << "wrote outside, " << what;
    ASSERT_TRUE(tested == plain) << what;
}

TEST_P(KernelLevels, PixelKernels)
{
    const fx::PixelKernels plain = fx::pixelKernelsFor(SimdLevel::Plain);
    const fx::PixelKernels tested = fx::pixelKernelsFor(GetParam());
    const auto pick = [&](bool vector) { return vector ? tested : plain; };
    const Bytes table(256, 5);
    for (int width = 1; width <= kMostPixels; ++width) {
        const int count = 3 * width;
        const Bytes in(count, width);
        expectSame(
            in,
            [&](Bytes &bytes, bool vector) {
                pick(vector).lookUp(bytes.data(), bytes.data(), count, table.data());
            },
            "lookUp in place, " + where(width));
        for (int channel = 0; channel < 3; ++channel)
            for (bool clear : {false, true}) {
                const Bytes mask(256, channel, [](std::mt19937 &random) {
                    return static_cast<std::uint8_t>(random() % 2 ? 255 : 0);
                });
                expectSame(
                    in,
                    [&](Bytes &bytes, bool vector) {
                        pick(vector).filterChannel(bytes.data(), width, channel, clear,
                                                   mask.data());
                    },
                    "filterChannel " + std::to_string(channel) + ", " + where(width));
            }
        for (int amount : {-3, 0, 1, 128, 254, 255, 256, 1000})
            expectSame(
                in,
                [&](Bytes &bytes, bool vector) {
                    pick(vector).saturate(bytes.data(), width, amount);
                },
                "saturate " + std::to_string(amount) + ", " + where(width));
        for (int threshold : {std::numeric_limits<int>::min(), -1, 0, 100, 254, 255, 300,
                              std::numeric_limits<int>::max()}) {
            Bytes out(count, 99);
            expectSame(
                out,
                [&](Bytes &bytes, bool vector) {
                    pick(vector).solarize(in.data(), bytes.data(), width, threshold);
                },
                "solarize " + std::to_string(threshold) + ", " + where(width));
        }
        const Bytes below(count, 7 * width);
        expectSame(
            in,
            [&](Bytes &bytes, bool vector) {
                pick(vector).embossRow(bytes.data(), below.data(), count);
            },
            "embossRow, " + where(width));
    }
}

// A picture of random bytes whose rows lie an odd number of bytes apart.
struct Picture
{
    Picture(int width, int height, std::uint32_t seed)
        : width(width)
        , height(height)
        , stride(3 * width + 5)
        , bytes(static_cast<std::size_t>(stride) * height, seed)
    { }

    int width;
    int height;
    int stride;
    Bytes bytes;
};

TEST_P(KernelLevels, ColumnKernels)
{
    const fx::ColumnKernels plain = fx::columnKernelsFor(SimdLevel::Plain);
    const fx::ColumnKernels tested = fx::columnKernelsFor(GetParam());
    const auto pick = [&](bool vector) { return vector ? tested : plain; };
    for (int width = 1; width <= kMostPixels; ++width) {
        const int height = 9;
        const Picture picture(width, height, width);
        const Guarded<int> drops(width, width, [&](std::mt19937 &random) {
            return static_cast<int>(random() % height);
        });
        // Sources up to the last row (the vector kernel reads a byte past each pixel), and
        // bands that start and end inside a step.
        const struct
        {
            int firstSource, lastSource, first, end;
        } ranges[] = {{0, height - 2, 0, width},
                      {2, height - 3, width / 3, width},
                      {0, height - 1, 0, width},
                      {height - 1, height - 1, 1, std::max(1, width - 1)}};
        for (const auto &r : ranges)
            expectSame(
                picture.bytes,
                [&](Bytes &bytes, bool vector) {
                    pick(vector).dropColumns(bytes.data(), picture.stride, height, drops.data(),
                                             r.firstSource, r.lastSource, r.first, r.end);
                },
                "dropColumns " + std::to_string(r.firstSource) + ".." + std::to_string(r.lastSource)
                    + ", " + where(width));

        const Bytes strip(3 * width, width);
        const Guarded<std::uint32_t> noPixels(width, 0, [](std::mt19937 &) { return 0u; });
        expectSame(
            noPixels,
            [&](Guarded<std::uint32_t> &pixels, bool vector) {
                pick(vector).loadStrip(strip.data(), width, pixels.data());
            },
            "loadStrip, " + where(width));
        const Guarded<std::uint32_t> pixels(width, width, [](std::mt19937 &random) {
            return static_cast<std::uint32_t>(random()) & 0xffffff;
        });
        expectSame(
            Bytes(3 * width, 3),
            [&](Bytes &bytes, bool vector) {
                pick(vector).storeStrip(pixels.data(), width, bytes.data());
            },
            "storeStrip, " + where(width));
        for (int ringRows : {1, 2, 5})
            for (int slot = 0; slot < ringRows; ++slot) {
                const Guarded<int> back(width, width + slot, [&](std::mt19937 &random) {
                    return static_cast<int>(random() % ringRows);
                });
                expectSame(
                    Guarded<std::uint32_t>(ringRows * fx::kScatterStripWidth, 1),
                    [&](Guarded<std::uint32_t> &ring, bool vector) {
                        pick(vector).scatterStrip(ring.data(), slot, ringRows, back.data(),
                                                  pixels.data(), width);
                    },
                    "scatterStrip " + std::to_string(ringRows) + " rows, slot "
                        + std::to_string(slot) + ", " + where(width));
            }
        for (int amount : {1, 100, 255, 765, (1 << 22) + 1}) {
            const fx::BrightnessLift lift(amount);
            for (int y : {0, 3, 1 << 20})
                expectSame(
                    Guarded<int>(width, 2),
                    [&](Guarded<int> &back, bool vector) {
                        pick(vector).lifts(lift.table(), y, pixels.data(), width, back.data());
                    },
                    "lifts " + std::to_string(amount) + " row " + std::to_string(y) + ", "
                        + where(width));
        }
    }
}

TEST_P(KernelLevels, NoiseKernels)
{
    const fx::NoiseKernels plain = fx::noiseKernelsFor(SimdLevel::Plain);
    const fx::NoiseKernels tested = fx::noiseKernelsFor(GetParam());
    const auto pick = [&](bool vector) { return vector ? tested : plain; };
    for (int count = 1; count <= 3 * kMostPixels; ++count) {
        const std::uint32_t seed = 2654435761u * static_cast<std::uint32_t>(count);
        const int blocks = (count + fx::kDrawBlock - 1) / fx::kDrawBlock * fx::kDrawBlock;
        for (int spread : {-5, 0, 1, 7, 201, 70000, std::numeric_limits<int>::max()}) {
            expectSame(
                Guarded<std::int16_t>(blocks, 1),
                [&](Guarded<std::int16_t> &offsets, bool vector) {
                    pick(vector).drawOffsets(seed, spread, count, offsets.data());
                },
                "drawOffsets spread " + std::to_string(spread) + ", count "
                    + std::to_string(count));
            expectSame(
                Guarded<std::int32_t>(count, 1),
                [&](Guarded<std::int32_t> &draws, bool vector) {
                    pick(vector).drawWholeNumbers(seed, spread, count, draws.data());
                },
                "drawWholeNumbers spread " + std::to_string(spread) + ", count "
                    + std::to_string(count));
        }
        const Guarded<std::int16_t> offsets(count, count, [](std::mt19937 &random) {
            return static_cast<std::int16_t>(static_cast<int>(random() % 1201) - 600);
        });
        expectSame(
            Bytes(count, count),
            [&](Bytes &bytes, bool vector) {
                pick(vector).addOffsets(bytes.data(), offsets.data(), count);
            },
            "addOffsets, count " + std::to_string(count));
        expectSame(
            Guarded<std::int16_t>(3 * count, 4),
            [&](Guarded<std::int16_t> &channels, bool vector) {
                pick(vector).spreadOverChannels(offsets.data(), count, channels.data());
            },
            "spreadOverChannels, " + where(count));
    }
}

TEST_P(KernelLevels, SeamlessKernels)
{
    const fx::SeamlessKernels plain = fx::seamlessKernelsFor(SimdLevel::Plain);
    const fx::SeamlessKernels tested = fx::seamlessKernelsFor(GetParam());
    const auto pick = [&](bool vector) { return vector ? tested : plain; };
    for (int steps : {1, 2, 3, 7, 100}) {
        double quotients[511];
        for (int d = -255; d <= 255; ++d)
            quotients[d + 255] = static_cast<double>(d) / steps;
        for (int width = 1; width <= kMostPixels; ++width) {
            const int count = 3 * width;
            const Bytes from(count, width);
            const Bytes to(count, width + 1000);
            for (int i : {0, 1, steps / 2, steps - 1})
                expectSame(
                    Bytes(count, 2),
                    [&](Bytes &out, bool vector) {
                        pick(vector).fadeAcross(quotients, from.data(), to.data(), i, out.data(),
                                                count);
                    },
                    "fadeAcross step " + std::to_string(i) + " of " + std::to_string(steps) + ", "
                        + where(width));
            expectSame(
                Bytes(count, 3),
                [&](Bytes &out, bool vector) {
                    pick(vector).fadeDown(quotients, from.data(), to.data(), width, out.data(),
                                          count);
                },
                "fadeDown of " + std::to_string(steps) + ", " + where(width));
        }
    }
}

// What a window of rows holds for smoothing: the row sums of `rows` rows added up, the last
// of them leaving, and the columns that each lane's window spans.
struct SmoothWindow
{
    SmoothWindow(const fx::SmoothKernels &plain, int width, int radius, int rows, bool narrow,
                 std::uint32_t seed)
        : n(3 * width)
        , slot(n, 0)
        , window(narrow ? n / 2 + 1 : n, 0, [](std::mt19937 &) { return 0u; })
        // The vector kernels read whole steps of the counts: room for a last one.
        , columns(static_cast<std::size_t>(n) + 64, 1.0f)
    {
        for (int k = 0; k < rows; ++k) {
            const Bytes row(n, seed + k);
            plain.rowSums(row.data(), n, radius, slot.data());
            plain.addRowSums(window.data(), slot.data(), n, narrow);
        }
        for (int x = 0; x < width; ++x)
            columns[3 * x] = columns[3 * x + 1] = columns[3 * x + 2]
                = static_cast<float>(std::min(x + radius, width - 1) - std::max(x - radius, 0) + 1);
    }

    int n;
    Guarded<std::uint16_t> slot;
    Guarded<std::uint32_t> window; // 16-bit sums where narrow
    std::vector<float> columns;
};

// The buffers one output row changes.
struct SmoothRow
{
    Guarded<std::uint16_t> slot;
    Guarded<std::uint32_t> window;
    Bytes out;

    bool guardsIntact() const
    {
        return slot.guardsIntact() && window.guardsIntact() && out.guardsIntact();
    }
    bool operator==(const SmoothRow &other) const
    {
        return slot == other.slot && window == other.window && out == other.out;
    }
};

TEST_P(KernelLevels, SmoothKernels)
{
    const fx::SmoothKernels plain = fx::smoothKernelsFor(SimdLevel::Plain);
    const fx::SmoothKernels tested = fx::smoothKernelsFor(GetParam());
    const auto pick = [&](bool vector) { return vector ? tested : plain; };
    for (int width = 1; width <= kMostPixels; ++width)
        for (int radius : {1, 2, 3, 4, 5, 6, 20}) {
            const int n = 3 * width;
            const bool narrow = radius <= fx::kLargestNarrowRadius;
            const Bytes row(n, width * 31 + radius);
            expectSame(
                Guarded<std::uint16_t>(n, 1),
                [&](Guarded<std::uint16_t> &sums, bool vector) {
                    pick(vector).rowSums(row.data(), n, radius, sums.data());
                },
                "rowSums radius " + std::to_string(radius) + ", " + where(width));
            // A full window, and one cut off by the picture's top or bottom.
            for (int rows : {1, radius + 1, 2 * radius + 1}) {
                const SmoothWindow window(plain, width, radius, rows, narrow, width + rows);
                const Bytes entering(n, 77 * width);
                const Guarded<std::uint16_t> enteringSums = [&] {
                    Guarded<std::uint16_t> sums(n, 0);
                    plain.rowSums(entering.data(), n, radius, sums.data());
                    return sums;
                }();
                // The leaving row's sums in the slot that the entering row's take, or kept
                // apart, the slot then holding other sums.
                const Guarded<std::uint16_t> otherSums(n, 3 * width + rows);
                for (const fx::Entering kind :
                     {fx::Entering::bytes, fx::Entering::sums, fx::Entering::none})
                    for (const bool leaving : {false, true})
                        for (const bool apart : {false, true}) {
                            // The rows left in the window after the slide.
                            const int after
                                = rows - (leaving ? 1 : 0) + (kind == fx::Entering::none ? 0 : 1);
                            if (after < 1 || after > 2 * radius + 1)
                                continue;
                            expectSame(
                                SmoothRow {apart ? otherSums : window.slot, window.window,
                                           Bytes(n, 5)},
                                [&](SmoothRow &state, bool vector) {
                                    const fx::SmoothStep step {
                                        entering.data(),
                                        enteringSums.data(),
                                        apart ? window.slot.data() : state.slot.data(),
                                        state.slot.data(),
                                        state.window.data(),
                                        n,
                                        state.out.data()};
                                    pick(vector).slideRow(
                                        step, kind, leaving, radius,
                                        {window.columns.data(), static_cast<float>(after)});
                                },
                                "slideRow radius " + std::to_string(radius) + ", rows "
                                    + std::to_string(rows) + ", entering "
                                    + std::to_string(static_cast<int>(kind))
                                    + (leaving ? ", leaving" : "") + (apart ? " apart, " : ", ")
                                    + where(width));
                        }
            }
        }
}

// The divisions of every window size smoothing meets, at the sums where rounding could slip:
// each multiple of the count, either side of it, and either side of each half. Checked
// against whole-number rounding, not the plain kernel, at the plain level too.
// Rows long enough that a kernel works them in several blocks: lanes on both sides of each
// block's edge, whose windows reach across it.
TEST_P(KernelLevels, SmoothRowSumsOfLongRows)
{
    const fx::SmoothKernels plain = fx::smoothKernelsFor(SimdLevel::Plain);
    const fx::SmoothKernels tested = fx::smoothKernelsFor(GetParam());
    for (int width : {1365, 1366, 4001})
        for (int radius : {4, 20, 200}) {
            const int n = 3 * width;
            const Bytes row(n, width + radius);
            expectSame(
                Guarded<std::uint16_t>(n, 1),
                [&](Guarded<std::uint16_t> &sums, bool vector) {
                    (vector ? tested : plain).rowSums(row.data(), n, radius, sums.data());
                },
                "rowSums radius " + std::to_string(radius) + ", " + where(width));
        }
}

TEST_P(KernelLevels, SmoothMeansRoundAsWholeNumbers)
{
    const fx::SmoothKernels kernels = fx::smoothKernelsFor(GetParam());
    const int width = 150;
    const int n = 3 * width;
    for (int radius = 1; radius <= 20; ++radius)
        for (int rows = 1; rows <= 2 * radius + 1; ++rows) {
            const std::uint32_t count = rows * (2 * radius + 1);
            std::vector<std::uint32_t> sums;
            for (std::uint32_t mean = 0; sums.size() < static_cast<std::size_t>(n); ++mean)
                for (std::uint32_t offset : {0u, 1u, count / 2 - 1, count / 2, count / 2 + 1,
                                             (count + 1) / 2, count - 1}) {
                    const std::uint32_t sum = mean % 256 * count + offset;
                    if (offset < count && sum <= 255 * count)
                        sums.push_back(sum);
                }
            sums.resize(n);
            // The edge lanes' windows are cut: sums that fit them.
            std::vector<float> columns(static_cast<std::size_t>(n) + 64, 1.0f);
            for (int x = 0; x < width; ++x) {
                const int spanned = std::min(x + radius, width - 1) - std::max(x - radius, 0) + 1;
                for (int c = 0; c < 3; ++c) {
                    columns[3 * x + c] = static_cast<float>(spanned);
                    sums[3 * x + c]
                        = std::min<std::uint32_t>(sums[3 * x + c], 255 * rows * spanned);
                }
            }
            const bool narrow = radius <= fx::kLargestNarrowRadius;
            std::vector<std::uint16_t> narrowSums(sums.begin(), sums.end());
            std::vector<std::uint8_t> out(n);
            std::uint16_t none[1] = {};
            const fx::SmoothStep step {nullptr,
                                       none,
                                       none,
                                       none,
                                       narrow ? static_cast<void *>(narrowSums.data())
                                              : static_cast<void *>(sums.data()),
                                       n,
                                       out.data()};
            kernels.slideRow(step, fx::Entering::none, false, radius,
                             {columns.data(), static_cast<float>(rows)});
            for (int i = 0; i < n; ++i) {
                const std::uint32_t divisor = rows * static_cast<std::uint32_t>(columns[i]);
                const std::uint32_t sum = narrow ? narrowSums[i] : sums[i];
                const std::uint32_t floor = sum / divisor;
                const std::uint32_t twiceRest = 2 * (sum % divisor);
                const std::uint32_t expected
                    = floor + (twiceRest > divisor || (twiceRest == divisor && floor % 2 == 1));
                ASSERT_EQ(out[i], expected) << sum << " / " << divisor << " radius " << radius;
            }
        }
}

TEST_P(KernelLevels, FractalKernels)
{
    const fx::FractalKernels plain = fx::fractalKernelsFor(SimdLevel::Plain);
    const fx::FractalKernels tested = fx::fractalKernelsFor(GetParam());
    std::mt19937 random(3);
    std::uniform_real_distribution<double> plane(-2.5, 2.5);
    for (int limit : {16, 17, 40, 100})
        for (int count = 1; count <= fx::kFractalPoints; ++count)
            for (int round = 0; round < 8; ++round) {
                double values[4][fx::kFractalPoints];
                for (auto &axis : values)
                    for (double &value : axis)
                        value = plane(random);
                // Points on the set's edge, and a NaN that escapes at once.
                values[0][0] = round == 0 ? std::nan("") : 0.25;
                const fx::FractalPoints points {values[0], values[1], values[2], values[3]};
                expectSame(
                    Bytes(3 * count, 1),
                    [&](Bytes &out, bool vector) {
                        (vector ? tested : plain).paintPoints(points, limit, count, out.data());
                    },
                    "paintPoints limit " + std::to_string(limit) + ", count "
                        + std::to_string(count));
            }
}

TEST_P(KernelLevels, FisheyeKernels)
{
    const fx::FisheyeKernels plain = fx::fisheyeKernelsFor(SimdLevel::Plain);
    const fx::FisheyeKernels tested = fx::fisheyeKernelsFor(GetParam());
    for (int width = 1; width <= kMostPixels; ++width)
        for (int height : {1, 6, 33})
            for (float factor : {0.55F, 0.6F, 1.0F}) {
                const Picture source(width, height, width * height);
                const Picture start(width, height, 1);
                const fx::FisheyeQuarter lens {nullptr,
                                               source.stride,
                                               width,
                                               height,
                                               nullptr,
                                               start.stride,
                                               width,
                                               height,
                                               static_cast<float>(width) / 2,
                                               static_cast<float>(height) / 2,
                                               static_cast<float>(width) * factor};
                // Whole rows, and spans that start and end inside a step of 16.
                for (const auto &[first, end] : {std::pair {0, width / 2 + 1},
                                                 std::pair {std::min(3, width / 2), width / 2 + 1},
                                                 std::pair {0, std::min(18, width / 2)}})
                    expectSame(
                        start.bytes,
                        [&](Bytes &bytes, bool vector) {
                            fx::FisheyeQuarter quarter = lens;
                            quarter.from = source.bytes.data();
                            quarter.to = bytes.data();
                            for (int y = 0; y <= height / 2; ++y)
                                (vector ? tested : plain).lensSpan(quarter, y, first, end);
                        },
                        "lensSpan " + std::to_string(first) + ".." + std::to_string(end)
                            + " factor " + std::to_string(factor) + ", height "
                            + std::to_string(height) + ", " + where(width));
            }
}

TEST_P(KernelLevels, WingsKernels)
{
    const fx::WingsKernels plain = fx::wingsKernelsFor(SimdLevel::Plain);
    const fx::WingsKernels tested = fx::wingsKernelsFor(GetParam());
    const auto pick = [&](bool vector) { return vector ? tested : plain; };
    for (int width = 1; width <= kMostPixels; ++width) {
        const int height = 13;
        const int stride = 3 * width + 5;
        // Shifts that land inside, off every edge, past 32 bits and on NaN.
        const Guarded<double> columnX(width, width, [&](std::mt19937 &random) {
            const int kind = static_cast<int>(random() % 16);
            return kind == 0 ? std::nan("")
                : kind == 1
                ? 5e9
                : static_cast<double>(random() % (4 * width)) - width + 0.5 * (kind % 2);
        });
        const Guarded<double> columnY(width, width + 1, [&](std::mt19937 &random) {
            return static_cast<double>(random() % 40) - 20 + 0.25 * (random() % 4);
        });
        for (int first : {0, width / 2}) {
            const fx::WingsShifts shifts {columnX.data(), columnY.data(), 1.5,   6.0,
                                          width,          height,         stride};
            expectSame(
                Guarded<std::uint32_t>(width, 1),
                [&](Guarded<std::uint32_t> &landed, bool vector) {
                    pick(vector).landColumns(shifts, first, landed.data());
                },
                "landColumns from " + std::to_string(first) + ", " + where(width));
        }
        // Landings side by side in runs, scattered, repeated (the last one wins), and nowhere.
        const std::uint32_t low = 2 * stride;
        const std::uint32_t span = 5 * stride;
        const Guarded<std::uint32_t> landed(width, width, [&](std::mt19937 &random) {
            const int kind = static_cast<int>(random() % 4);
            return kind == 0 ? fx::kNowhere<std::uint32_t>
                             : static_cast<std::uint32_t>(random() % (8 * stride));
        });
        Guarded<std::uint32_t> runs(width, 0, [](std::mt19937 &) { return 0u; });
        for (int x = 0; x < width; ++x)
            runs.data()[x] = low + 3 * static_cast<std::uint32_t>(x) + (x >= 40 ? 7 : 0);
        const Bytes from(3 * width, width);
        for (const Guarded<std::uint32_t> *at :
             {&landed, static_cast<const Guarded<std::uint32_t> *>(&runs)})
            for (bool backward : {false, true})
                expectSame(
                    Bytes(8 * stride, 2),
                    [&](Bytes &target, bool vector) {
                        pick(vector).moveRow(from.data(), at->data(), width, low, span,
                                             target.data() + low, backward);
                    },
                    std::string("moveRow ") + (at == &runs ? "runs" : "scattered")
                        + (backward ? " backward, " : ", ") + where(width));
    }
}

INSTANTIATE_TEST_SUITE_P(VectorLevels, KernelLevels,
                         testing::Values(SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512),
                         simdtest::levelTestName);

} // namespace
