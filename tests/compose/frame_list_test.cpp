#include "compose/composition.h"
#include "imaging/error.h"
#include "tests/compose/pictures.h"

#include <gtest/gtest.h>

using compose::makeFrameList;

TEST(FrameList, CountsGiveCopiesInListOrderAndSkipZeroOrLess)
{
    const std::vector<QImage> pictures
        = {solidPicture(4, 3, qRgb(255, 0, 0)), solidPicture(4, 3, qRgb(0, 255, 0)),
           solidPicture(4, 3, qRgb(0, 0, 255)), solidPicture(4, 3, qRgb(9, 9, 9))};
    const std::vector<std::int32_t> counts = {2, 0, 3, -4};

    const compose::Frames frames = makeFrameList(compose::PicturesInMemory(pictures), counts, 24);

    ASSERT_EQ(frames.size(), 5u);
    const QRgb expected[]
        = {qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255)};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].format(), QImage::Format_BGR888) << "frame " << i;
        EXPECT_EQ(frames[i].pixel(1, 1), expected[i]) << "frame " << i;
    }
}

TEST(FrameList, CopiesOfOneEntryShareOneConvertedPicture)
{
    const std::vector<QImage> pictures
        = {solidPicture(64, 64, qRgb(200, 10, 10)), solidPicture(64, 64, qRgb(200, 10, 10))};
    const compose::Frames frames = makeFrameList(compose::PicturesInMemory(pictures),
                                                 std::vector<std::int32_t> {1000, 2}, 8);

    ASSERT_EQ(frames.size(), 1002u);
    EXPECT_EQ(frames[0].cacheKey(), frames[999].cacheKey());
    EXPECT_EQ(frames[0].constBits(), frames[999].constBits()) << "the pixels are not shared";
    // A second entry is a picture of its own, even with the same colours.
    EXPECT_NE(frames[999].cacheKey(), frames[1000].cacheKey());
}

TEST(FrameList, DepthsReduceTheFramesAndLeaveTheListPictureAlone)
{
    struct Row
    {
        int bits;
        QImage::Format format;
        int colours;
    };
    const Row rows[] = {{1, QImage::Format_Mono, 2},
                        {4, QImage::Format_Indexed8, 16},
                        {8, QImage::Format_Indexed8, 256},
                        {24, QImage::Format_BGR888, 0},
                        {16, QImage::Format_RGB32, 0}}; // other values keep the picture's depth
    const QImage original = quadrantPicture(8, 8);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bits);
        const std::vector<QImage> pictures = {original};
        const QImage before = original.copy();

        const compose::Frames frames = makeFrameList(compose::PicturesInMemory(pictures),
                                                     std::vector<std::int32_t> {2}, row.bits);

        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[1].format(), row.format);
        EXPECT_EQ(frames[1].colorCount(), row.colours);
        EXPECT_EQ(pictures[0], before);
        EXPECT_EQ(pictures[0].format(), QImage::Format_RGB32);
    }
}

TEST(FrameList, OneBitFramesAreBlackAndWhite)
{
    const std::vector<QImage> pictures = {quadrantPicture(8, 8)};
    const compose::Frames frames
        = makeFrameList(compose::PicturesInMemory(pictures), std::vector<std::int32_t> {1}, 1);

    ASSERT_EQ(frames.size(), 1u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const QRgb pixel = frames[0].pixel(x, y);
            EXPECT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255))
                << x << "," << y << " is " << std::hex << pixel;
        }
}

TEST(FrameList, CountsOfAnotherLengthAreRefused)
{
    const std::vector<QImage> pictures = {solidPicture(2, 2, 0)};
    EXPECT_THROW(
        makeFrameList(compose::PicturesInMemory(pictures), std::vector<std::int32_t> {1, 1}, 24),
        pictoreel::Error);
}
