#include "extract/scene_changes.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A wide texture of coloured blocks around one hue, for a camera to pan across.
QImage texture(int hue, unsigned seed)
{
    QImage picture(400, 48, QImage::Format_BGR888);
    QPainter painter(&picture);
    for (int x = 0; x < picture.width(); x += 8)
        for (int y = 0; y < picture.height(); y += 8) {
            seed = seed * 1103515245u + 12345u;
            const int h = (hue + int(seed >> 16) % 60 + 360) % 360;
            painter.fillRect(x, y, 8, 8,
                             QColor::fromHsv(h, 120 + int(seed >> 8) % 120, 90 + int(seed) % 150));
        }
    return picture;
}

QImage view(const QImage &wide, int left)
{
    return wide.copy(left, 0, 64, 48);
}

QImage scaled(const QImage &picture, double factor, int towardsWhite = 0)
{
    QImage out = picture.copy();
    for (int y = 0; y < out.height(); ++y) {
        uchar *row = out.scanLine(y);
        for (int x = 0; x < out.width() * 3; ++x)
            row[x] = uchar(std::min(255.0, row[x] * factor + towardsWhite));
    }
    return out;
}

// Scene A pans; a hard cut to scene B, which fades down and up again, flashes and pans; a
// hard cut to scene C, which fades out almost to black.
std::vector<QImage> sceneFixture()
{
    const QImage a = texture(20, 1);
    const QImage b = texture(200, 2);
    const QImage c = texture(110, 3);
    std::vector<QImage> frames;
    for (int i = 0; i < 20; ++i)
        frames.push_back(view(a, i * 4));
    for (int i = 0; i < 40; ++i) {
        const QImage shot = view(b, i < 25 ? 0 : (i - 25) * 6);
        if (i >= 5 && i < 17) // down to a fifth and back in six frames each way
            frames.push_back(scaled(shot, 1.0 - 0.8 * (6 - std::abs(i - 11)) / 6.0));
        else if (i == 20 || i == 21)
            frames.push_back(scaled(shot, 0.3, 200));
        else
            frames.push_back(shot);
    }
    for (int i = 0; i < 25; ++i)
        frames.push_back(scaled(view(c, 100), i < 10 ? 1.0 : 1.0 - 0.06 * (i - 9)));
    return frames;
}

std::vector<int> sceneStarts(const std::vector<QImage> &frames, double threshold, int from = 0)
{
    SceneChanges scenes(threshold);
    std::vector<int> starts;
    for (std::size_t i = std::size_t(from); i < frames.size(); ++i)
        for (const auto &[frame, picture] : scenes.add(int(i), frames[i])) {
            EXPECT_EQ(picture, frames[std::size_t(frame)]) << "the picture of frame " << frame;
            starts.push_back(frame);
        }
    for (const auto &start : scenes.finish())
        starts.push_back(start.first);
    return starts;
}

TEST(SceneChanges, FindsTheHardCutsButNotTheFadesFlashOrPans)
{
    const std::vector<QImage> frames = sceneFixture();
    EXPECT_EQ(sceneStarts(frames, SceneChanges::defaultThreshold), std::vector<int>({0, 20, 60}));
    // From inside a range, its first frame starts the first scene.
    EXPECT_EQ(sceneStarts(frames, SceneChanges::defaultThreshold, 7),
              std::vector<int>({7, 20, 60}));
}

TEST(SceneChanges, TheThresholdDecidesHowLargeAChangeIsACut)
{
    const std::vector<QImage> frames = sceneFixture();
    // Nothing changes by all the colours at once.
    EXPECT_EQ(sceneStarts(frames, 0.999), std::vector<int>({0}));
}

TEST(SceneChanges, ACutCloseToTheEndIsStillFound)
{
    std::vector<QImage> frames = sceneFixture();
    frames.resize(62);
    EXPECT_EQ(sceneStarts(frames, SceneChanges::defaultThreshold), std::vector<int>({0, 20, 60}));
    frames.resize(1);
    EXPECT_EQ(sceneStarts(frames, SceneChanges::defaultThreshold), std::vector<int>({0}));
}

TEST(SceneChanges, HistogramIgnoresBrightnessAndPosition)
{
    const QImage shot = view(texture(200, 2), 0);
    const auto base = SceneChanges::histogram(shot);
    EXPECT_LT(SceneChanges::distance(base, SceneChanges::histogram(scaled(shot, 0.5))), 0.1);
    QImage mirrored = shot.mirrored(true, true);
    EXPECT_LT(SceneChanges::distance(base, SceneChanges::histogram(mirrored)), 0.01);
    EXPECT_GT(SceneChanges::distance(base, SceneChanges::histogram(view(texture(20, 1), 0))), 0.5);
}

} // namespace
