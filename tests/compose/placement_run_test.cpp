#include "tests/compose/avi_oracle.h"
#include "tests/compose/compose_fixture.h"
#include "tests/support/test_pictures.h"

namespace {

using compose::KeepProportions;

constexpr QRgb black = qRgb(0, 0, 0);
constexpr QRgb green = qRgb(0, 255, 0);

// A 40 x 20 band picture composed into a 30 x 30 frame and decoded by ffmpeg. Bars and
// blurred bars: scaled by 3/4 to 30 x 15 at (0, 7), since 15 div 2 is 7. Crop: scaled by 3/2
// to 60 x 30 at (-15, 0), so the frame shows source columns 10 to 29, all green.
class PlacementRun : public ComposeFixture, public ::testing::WithParamInterface<KeepProportions>
{
protected:
    QImage composedFrame()
    {
        compose::ProprietesAvi settings = settingsFor(30, 30);
        settings.Proportions = GetParam();
        createAvi({bandPicture(40, 20)}, {1}, settings);
        const std::vector<QImage> frames = decodeFrames(outputName(), 30, 30);
        EXPECT_EQ(frames.size(), 1u);
        return frames.empty() ? QImage() : frames.front();
    }
};

bool inPicture(int y)
{
    return y >= 7 && y < 22;
}

TEST_P(PlacementRun, FrameShowsThePictureWhereTheModePutsIt)
{
    const QImage frame = composedFrame();
    ASSERT_FALSE(frame.isNull());
    switch (GetParam()) {
    case KeepProportions::No:
        // Stretched whatever its shape: the bands reach the top and bottom rows.
        EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 0, 255));
        EXPECT_EQ(frame.pixel(15, 29), green);
        EXPECT_EQ(frame.pixel(29, 29), qRgb(255, 0, 0));
        break;
    case KeepProportions::Bars:
    case KeepProportions::BlurredBars:
        for (int y = 0; y < 30; ++y) {
            SCOPED_TRACE(y);
            // Inside the rectangle the picture itself; a column of one colour stays exact.
            if (inPicture(y)) {
                EXPECT_EQ(frame.pixel(15, y), green);
                for (int x = 0; x < 30; ++x)
                    EXPECT_NE(frame.pixel(x, y), black) << x;
                continue;
            }
            for (int x = 0; x < 30; ++x) {
                const QRgb pixel = frame.pixel(x, y);
                if (GetParam() == KeepProportions::Bars)
                    EXPECT_EQ(pixel, black) << x;
                else
                    EXPECT_TRUE(pixel != black && qRed(pixel) < 255 && qGreen(pixel) < 255
                                && qBlue(pixel) < 255)
                        << x << ": a darkened copy, got " << std::hex << pixel;
            }
        }
        break;
    case KeepProportions::Crop:
        EXPECT_EQ(largestDifference(frame, solidPicture(30, 30, green)), 0);
        break;
    }
}

std::string modeName(const ::testing::TestParamInfo<KeepProportions> &info)
{
    constexpr const char *names[] = {"No", "Bars", "BlurredBars", "Crop"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Modes, PlacementRun,
                         ::testing::Values(KeepProportions::No, KeepProportions::Bars,
                                           KeepProportions::BlurredBars, KeepProportions::Crop),
                         modeName);

} // namespace
