/*
 * Checks where a picture lands in a frame of another shape and what is drawn there. The first test
 * compares keptProportionsRect with rectangles worked out by hand. The second relies on that
 * function for the position and compares the pixels from drawKeepingProportions with a slow
 * floating-point reference. Around the picture, Bars must leave black and BlurredBars a dim copy.
 * The tests share no state, but a wrong rectangle makes the pixel comparison meaningless, so look
 * at a failure of the first test first.
 */
#include "compose/placement.h"
#include "tests/compose/avi_oracle.h"
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>

#include <cmath>

using compose::KeepProportions;
using compose::keptProportionsRect;

namespace {

// Exact area averaging in floating point: each target pixel is the mean of the source area
// it covers, partly covered source pixels weighted by the part.
QImage areaScaled(const QImage &source, int width, int height)
{
    QImage scaled(width, height, QImage::Format_BGR888);
    // Source pixels per target pixel on each axis: above 1 when shrinking, below 1 when enlarging.
    // From 200 wide to 80, fx is 2.5, so target x = 1 covers 2.5 to 5: half of source pixel 2 and
    // all of 3 and 4.
    const double fx = double(source.width()) / width, fy = double(source.height()) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0}, weight = 0;
            // The ceiling takes in a last row that is only partly covered. Floating-point error in
            // (y + 1) * fy can push it one past the end, so it is capped at the source height.
            for (int sy = int(y * fy); sy < std::min(source.height(), int(std::ceil((y + 1) * fy)));
                 ++sy) {
                const double wy = std::min(sy + 1.0, (y + 1) * fy) - std::max(double(sy), y * fy);
                for (int sx = int(x * fx);
                     sx < std::min(source.width(), int(std::ceil((x + 1) * fx))); ++sx) {
                    const double wx
                        = std::min(sx + 1.0, (x + 1) * fx) - std::max(double(sx), x * fx);
                    const QRgb pixel = source.pixel(sx, sy);
                    sum[0] += qRed(pixel) * wx * wy;
                    sum[1] += qGreen(pixel) * wx * wy;
                    sum[2] += qBlue(pixel) * wx * wy;
                    weight += wx * wy;
                }
            }
            // Dividing by the weight really gathered, not by fx * fy, keeps the mean right when
            // the cap or rounding changes the covered area slightly.
            scaled.setPixel(x, y,
                            qRgb(int(std::lround(sum[0] / weight)),
                                 int(std::lround(sum[1] / weight)),
                                 int(std::lround(sum[2] / weight))));
        }
    return scaled;
}

bool allBlackOutside(const QImage &frame, const QRect &rect)
{
    // The mask drops alpha, which pixel() gives as 0xFF for an opaque format, so colour alone
    // decides. A rectangle covering the whole frame leaves nothing to test and gives true.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (!rect.contains(x, y) && (frame.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

} // namespace

TEST(Placement, RectanglesFollowTheFormulas)
{
    const QSize landscape(64, 32), portrait(32, 64), square(40, 40);
    const QSize wide(80, 48), tall(48, 80);
    // Bars takes the smaller of the two scales, Crop the larger, and half of what is left over is
    // the offset. 64x32 in 80x48 has scales 1.25 and 1.5: Bars gives 80x40 with top (48 - 40) / 2
    // = 4, Crop gives 96x48 with left (80 - 96) / 2 = -8. In the last row 7.5 rounds to 8 and -3 /
    // 2 truncates to -1.
    const struct
    {
        QSize picture, frame;
        KeepProportions mode;
        QRect rect;
    } rows[] = {
        {landscape, wide, KeepProportions::Bars, {0, 4, 80, 40}},
        {portrait, wide, KeepProportions::Bars, {28, 0, 24, 48}},
        {square, wide, KeepProportions::Bars, {16, 0, 48, 48}},
        {landscape, tall, KeepProportions::Bars, {0, 28, 48, 24}},
        {portrait, tall, KeepProportions::Bars, {4, 0, 40, 80}},
        {square, tall, KeepProportions::Bars, {0, 16, 48, 48}},
        {landscape, wide, KeepProportions::BlurredBars, {0, 4, 80, 40}},
        {portrait, tall, KeepProportions::BlurredBars, {4, 0, 40, 80}},
        {landscape, wide, KeepProportions::Crop, {-8, 0, 96, 48}},
        {portrait, wide, KeepProportions::Crop, {0, -56, 80, 160}},
        {square, wide, KeepProportions::Crop, {0, -16, 80, 80}},
        {landscape, tall, KeepProportions::Crop, {-56, 0, 160, 80}},
        {portrait, tall, KeepProportions::Crop, {0, -8, 48, 96}},
        {square, tall, KeepProportions::Crop, {-16, 0, 80, 80}},
        {landscape, wide, KeepProportions::No, {0, 0, 80, 48}},
        // Rounding: 1.5 -> 2 and 2.5 -> 2 (even), at least one pixel, div truncating.
        {{4, 3}, {2, 100}, KeepProportions::Bars, {0, 49, 2, 2}},
        {{4, 5}, {2, 100}, KeepProportions::Bars, {0, 49, 2, 2}},
        {{4, 1}, {2, 100}, KeepProportions::Bars, {0, 49, 2, 1}},
        {{3, 2}, {5, 5}, KeepProportions::Crop, {-1, 0, 8, 5}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(keptProportionsRect(row.picture, row.frame, row.mode), row.rect)
            << row.picture.width() << "x" << row.picture.height() << " in " << row.frame.width()
            << "x" << row.frame.height() << " mode " << int(row.mode);
}

TEST(Placement, PicturesAreAreaScaledIntoTheirRectangle)
{
    // 200x120 has the shape of 80x48, so in that frame it leaves no bars in any of the modes.
    const QSize pictures[] = {{64, 32}, {32, 64}, {40, 40}, {200, 120}};
    const QSize frames[] = {{80, 48}, {48, 80}};
    for (const QSize pictureSize : pictures) {
        const QImage picture = gradientPicture(pictureSize.width(), pictureSize.height(), 128,
                                               QImage::Format_BGR888);
        for (const QSize frameSize : frames) {
            for (const KeepProportions mode :
                 {KeepProportions::Bars, KeepProportions::BlurredBars, KeepProportions::Crop}) {
                SCOPED_TRACE(testing::Message()
                             << pictureSize.width() << "x" << pictureSize.height() << " in "
                             << frameSize.width() << "x" << frameSize.height() << " mode "
                             << int(mode));
                QImage frame(frameSize, QImage::Format_BGR888);
                frame.fill(qRgb(250, 250, 250)); // every pixel must be drawn over
                compose::drawKeepingProportions(picture, frame, mode);
                const QRect rect = keptProportionsRect(pictureSize, frameSize, mode);
                const QImage expected = areaScaled(picture, rect.width(), rect.height());
                // In Crop the rectangle reaches past the frame, so only the common part is
                // compared, moved into the coordinates of the expected image. For 64x32 in 80x48
                // the rectangle starts at x = -8, and frame column 0 is matched with expected
                // column 8.
                const QRect shown = rect.intersected(frame.rect());
                EXPECT_GT(psnr(frame.copy(shown), expected.copy(shown.translated(-rect.topLeft()))),
                          35.0);
                if (mode == KeepProportions::Bars) {
                    EXPECT_TRUE(allBlackOutside(frame, rect));
                }
                // A picture that fills the frame is left out: no pixel would be visited, brightest
                // would stay 0 and the last check would fail.
                if (mode == KeepProportions::BlurredBars && shown != frame.rect()) {
                    // Outside the picture: its copy at half brightness or less, not black.
                    int brightest = 0;
                    for (int y = 0; y < frame.height(); ++y)
                        for (int x = 0; x < frame.width(); ++x)
                            if (!rect.contains(x, y)) {
                                const QColor pixel = frame.pixelColor(x, y);
                                const int value
                                    = std::max({pixel.red(), pixel.green(), pixel.blue()});
                                ASSERT_LE(value, 128);
                                brightest = std::max(brightest, value);
                            }
                    // The upper limit alone would also pass for plain black bars, so at least one
                    // pixel has to be clearly lit.
                    EXPECT_GT(brightest, 40);
                }
            }
        }
    }
}
