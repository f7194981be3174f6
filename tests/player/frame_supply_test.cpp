#include "player/open_video.h"
#include "player_fixtures.h"

#include <gtest/gtest.h>

namespace {

// One request to the supply: decode a position ahead, or take the picture at a position.
struct Step
{
    enum { Ahead, Take } kind;
    int position;
};

// Frames decoded ahead on the worker, taken in order or passed over, interleaved with jumps
// the worker did not foresee: every picture taken is ffmpeg's own frame for its position, and
// stays so in a copy kept while later frames are decoded (pictures are not copied, so a copy
// shares the decoder's buffer).
TEST(FrameSupply, DecodingAheadGivesTheFramesAskedForExactly)
{
    const std::vector<Step> steps = {
        {Step::Take, 0},  {Step::Ahead, 1}, {Step::Take, 1}, {Step::Ahead, 2}, {Step::Take, 2},
        {Step::Take, 2}, // a paint between ticks
        {Step::Ahead, 3}, {Step::Take, 7}, // a jump while the worker decodes
        {Step::Take, 3}, // still the worker's picture, taken after the jump
        {Step::Ahead, 8}, {Step::Ahead, 4}, // the newer request drops the older one's picture
        {Step::Take, 4},  {Step::Ahead, 0}, {Step::Take, 0}, {Step::Ahead, 9}, {Step::Take, 9},
    };
    for (const char *name : {"h264.avi", "mpeg4.avi", "raw8.avi"}) {
        const QByteArray frames = ffmpegBgraFrames(fixtureFile(name));
        const std::unique_ptr<OpenVideo> video = OpenVideo::open(fixtureFile(name));
        ASSERT_TRUE(video) << name;
        const QSize size = video->frameSize();
        const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 4;
        ASSERT_EQ(frames.size(), frameBytes * video->frameCount()) << name;
        const auto expected = [&](int position) {
            return QImage(reinterpret_cast<const uchar *>(frames.constData())
                              + qsizetype(position) * frameBytes,
                          size.width(), size.height(), QImage::Format_RGB32);
        };
        std::vector<std::pair<int, QImage>> kept;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step &step = steps[i];
            if (step.kind == Step::Ahead) {
                video->frames().decodeAhead(step.position);
                continue;
            }
            const QImage *shown = video->frames().frame(step.position);
            ASSERT_TRUE(shown) << name << " step " << i;
            EXPECT_EQ(shown->convertToFormat(QImage::Format_RGB32), expected(step.position))
                << name << " step " << i << ", frame " << step.position;
            kept.emplace_back(step.position, *shown);
        }
        for (const auto &[position, picture] : kept)
            EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), expected(position))
                << name << ", frame " << position << " kept";
    }
}

TEST(FrameSupply, PositionsPastTheEndGiveNoPicture)
{
    const std::unique_ptr<OpenVideo> video = OpenVideo::open(fixtureFile("h264.avi"));
    ASSERT_TRUE(video);
    video->frames().decodeAhead(10);
    EXPECT_EQ(video->frames().frame(10), nullptr);
    EXPECT_EQ(video->frames().frame(4464), nullptr);
    EXPECT_NE(video->frames().frame(9), nullptr);
    // Closed with a request still on the worker.
    video->frames().decodeAhead(3);
}

TEST(OpenVideo, FilesWithoutAPlayableVideoGiveNothing)
{
    for (const char *name :
         {"notavi.avi", "soundonly.avi", "unknowncodec.avi", "wave.avi", "missing.avi", ""})
        EXPECT_FALSE(OpenVideo::open(name[0] ? fixtureFile(name) : QString())) << name;
    const std::unique_ptr<OpenVideo> silent = OpenVideo::open(fixtureFile("silent.avi"));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->audio(), nullptr);
    EXPECT_EQ(silent->frameCount(), 10);
    EXPECT_EQ(silent->frameSize(), QSize(64, 48));
    EXPECT_EQ(silent->framePeriodMs(), 10u);
}

} // namespace
