/*
 * Checks how a list of counts per picture becomes frame entries, and that totals too large for a
 * 32-bit count and lists of the wrong length throw.
 */
#include "compose/composition.h"
#include "imaging/error.h"
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>
#include <limits>

using compose::makeFrameList;

TEST(FrameList, CountsGiveEntriesInListOrderAndSkipZeroOrLess)
{
    const compose::Frames frames = makeFrameList(std::vector<std::int32_t> {2, 0, 3, -4});

    ASSERT_EQ(frames.size(), 2u);
    // Entries keep the picture's place in the counts: dropping the zero at 1 does not renumber
    // picture 2.
    EXPECT_EQ(frames[0].picture, 0);
    EXPECT_EQ(frames[0].count, 2);
    EXPECT_EQ(frames[1].picture, 2);
    EXPECT_EQ(frames[1].count, 3);
    EXPECT_EQ(compose::frameCount(frames), 5);
}

TEST(FrameList, MoreFramesThanAVideoHoldsAreRefused)
{
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    // The limit itself is still accepted; one frame more would overflow the 32-bit total.
    EXPECT_EQ(compose::frameCount(makeFrameList(std::vector<std::int32_t> {most, 0})), most);
    EXPECT_THROW(makeFrameList(std::vector<std::int32_t> {most, 1}), pictoreel::Error);
}

TEST(FrameList, CountsOfAnotherLengthAreRefused)
{
    const std::vector<QImage> pictures = {solidPicture(2, 2, 0)};
    EXPECT_THROW(compose::prepareRun(compose::PicturesInMemory(pictures),
                                     std::vector<std::int32_t> {1, 1}, compose::ProprietesAvi {}),
                 pictoreel::Error);
}
