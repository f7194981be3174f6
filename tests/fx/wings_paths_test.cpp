#include "distort_render.h"

#include "fx/effects/picture_buffer.h"
#include "fx/effects/row_bands.h"
#include "fx/effects/wings.h"
#include "fx/effects/wings_kernels.h"
#include "imaging/row_view.h"
#include "imaging/whole_pixel.h"
#include "tests/fx/row_threads_fixture.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Wings works out every landing first and then moves the pixels by bands of target rows, split
// by their share of the work. Each way of working out the landings and moving the pixels must
// give the picture of the plain serial rule, on awkward sizes and on any number of bands.
namespace {

using fx::WingsMember;
using fx::detail::WingsOffsets;

// The kernels of a level, with the offsets that fit the picture or with the 64-bit ones.
struct WingsLandingPath
{
    imaging::SimdLevel level;
    WingsOffsets offsets;

    static const WingsLandingPath Plain;
};
const WingsLandingPath WingsLandingPath::Plain {imaging::SimdLevel::Plain, WingsOffsets::Fitting};

std::ostream &operator<<(std::ostream &out, const WingsLandingPath &path)
{
    return out << imaging::simdLevelName(path.level)
               << (path.offsets == WingsOffsets::Wide ? " wide" : "");
}

void wingsWith(const imaging::RowView &source, const imaging::RowView &target, WingsMember member,
               int period, double scale, WingsLandingPath path)
{
    fx::detail::wingsWith(fx::wingsKernelsFor(path.level), source, target, member, period, scale,
                          path.offsets);
}

// The plain rule for "wings" (T = q cos u, S = -q sin v, both added) and for "wings touche"
// (the same, visited from the bottom-right): later pixels overwrite earlier ones.
QImage serialWings(const QImage &picture, int period, double scale, bool bottomRightFirst)
{
    QImage result = picture.copy();
    const int width = picture.width();
    const int height = picture.height();
    for (int i = 0; i < height; ++i) {
        const int y = bottomRightFirst ? height - 1 - i : i;
        const double rowTerm = scale * std::cos((y % period) / scale);
        for (int j = 0; j < width; ++j) {
            const int x = bottomRightFirst ? width - 1 - j : j;
            const double columnTerm = -scale * std::sin((x % period) / scale);
            const double newX = std::fabs(x + columnTerm + rowTerm);
            const double newY = std::fabs(y + rowTerm + columnTerm);
            if (newX < width && newY < height && std::lrint(newX) < width
                && std::lrint(newY) < height)
                imaging::copyWholePixel(picture.constScanLine(y) + 3 * x,
                                        result.scanLine(static_cast<int>(std::lrint(newY)))
                                            + 3 * std::lrint(newX));
        }
    }
    return result;
}

QImage wingsOn(const QImage &picture, WingsMember member, int period, double scale,
               WingsLandingPath path)
{
    QImage source = picture.copy();
    QImage target(picture.size(), QImage::Format_BGR888);
    target.fill(Qt::white);
    wingsWith(imaging::rowView(source), imaging::rowView(target), member, period, scale, path);
    return target;
}

std::vector<WingsLandingPath> pathsHere()
{
    std::vector<WingsLandingPath> paths {{imaging::SimdLevel::Plain, WingsOffsets::Wide}};
    for (const imaging::SimdLevel level : simdtest::runnableLevels())
        paths.push_back({level, WingsOffsets::Fitting});
    return paths;
}

struct Size
{
    int width;
    int height;
};

class WingsPaths : public fxtest::OnRowThreads
{
};

TEST_P(WingsPaths, EveryPathGivesThePlainRule)
{
    struct Position
    {
        int period;
        double scale;
    };
    // 331 x 241 is large enough for two threads; 7, 33 and 331 are not multiples of 8 or 16;
    // 7 x 5 and 16 x 3 have fewer rows than some thread counts have bands.
    for (const Size size :
         {Size {1, 1}, Size {7, 5}, Size {16, 3}, Size {33, 40}, Size {3, 300}, Size {331, 241}}) {
        const QImage picture = distort_test::patterned(size.width, size.height, 4);
        // At a period of 1 every pixel moves by the scale; at -3 the left edge folds back, so
        // pixels of one row land on one spot, in the leftover columns too.
        for (const Position position :
             {Position {1, 1}, Position {1, -3}, Position {40, 17}, Position {400, 150}})
            for (const bool touche : {false, true}) {
                const QImage expected
                    = serialWings(picture, position.period, position.scale, touche);
                for (const WingsLandingPath path : pathsHere())
                    EXPECT_EQ(wingsOn(picture, touche ? WingsMember::Touche : WingsMember::Wings,
                                      position.period, position.scale, path),
                              expected)
                        << size.width << "x" << size.height << " p=" << position.period
                        << " q=" << position.scale << (touche ? " touche" : "") << " path " << path;
            }
    }
}

// The tangent members fling pixels far past the picture, and many land on one spot.
TEST_P(WingsPaths, PathsAgreeOnEveryMember)
{
    const QImage picture = distort_test::patterned(331, 241, 9);
    for (const WingsMember member : {WingsMember::Down, WingsMember::Up, WingsMember::Fold,
                                     WingsMember::Flyer, WingsMember::Flipover, WingsMember::Wavy})
        for (const int scale : {-60, 3, 150}) {
            const QImage plain = wingsOn(picture, member, 397, scale, WingsLandingPath::Plain);
            for (const WingsLandingPath path : pathsHere())
                EXPECT_EQ(wingsOn(picture, member, 397, scale, path), plain)
                    << "member " << static_cast<int>(member) << " q=" << scale << " path " << path;
        }
}

// At a scale of 0.0001 flipover flings some pixels 2^31 and 2^32 pixels away, past what 32
// bits hold. Rows packed without padding (an odd stride) are where a wrapped landing would
// come back into the picture.
TEST_P(WingsPaths, PixelsFlungPastThirtyTwoBitsLandNowhere)
{
    constexpr int kWidth = 331;
    constexpr int kHeight = 241;
    const QImage picture = distort_test::patterned(kWidth, kHeight, 5);
    std::vector<std::uint8_t> source(std::size_t {3} * kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(source.data() + std::size_t {3} * kWidth * y, picture.constScanLine(y),
                    std::size_t {3} * kWidth);
    const auto render = [&](WingsLandingPath path) {
        std::vector<std::uint8_t> target(source.size(), 0xEE);
        wingsWith({source.data(), kWidth, kHeight, 3 * kWidth},
                  {target.data(), kWidth, kHeight, 3 * kWidth}, WingsMember::Flipover, 397, 0.0001,
                  path);
        return target;
    };
    const std::vector<std::uint8_t> plain = render(WingsLandingPath::Plain);
    for (const WingsLandingPath path : pathsHere())
        EXPECT_EQ(render(path), plain) << "path " << path;
}

TEST(WingsEmpty, PicturesWithoutRowsOrColumnsAreLeftAlone)
{
    std::vector<std::uint8_t> source(48, 7);
    std::vector<std::uint8_t> target(48, 9);
    for (const Size size : {Size {0, 4}, Size {4, 0}, Size {0, 0}})
        for (const WingsLandingPath path : pathsHere()) {
            wingsWith({source.data(), size.width, size.height, 12},
                      {target.data(), size.width, size.height, 12}, WingsMember::Wings, 400, 150,
                      path);
            EXPECT_EQ(target, std::vector<std::uint8_t>(48, 9))
                << size.width << "x" << size.height << " path " << path;
        }
}

// Three and seven threads split the rows into more bands than this machine has cores.
INSTANTIATE_TEST_SUITE_P(RowThreads, WingsPaths, testing::Values(1, 2, 3, 7),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "_threads";
                         });

} // namespace
