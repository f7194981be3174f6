#include "extract/frame_range.h"
#include "imaging/error.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase
{
    const char *text;
    int value;
};

TEST(ParseFrameNumber, ReadsDecimalIntegers)
{
    const NumberCase cases[] = {{"0", 0},
                                {"9", 9},
                                {"10", 10},
                                {"+5", 5},
                                {"-3", -3},
                                {"  7", 7},
                                {"2147483647", 2147483647}};
    for (const NumberCase &row : cases)
        EXPECT_EQ(parseFrameNumber(QString::fromLatin1(row.text)), row.value) << row.text;
}

TEST(ParseFrameNumber, RefusesWhatIsNoIntegerWithTheConversionMessage)
{
    const char *const cases[]
        = {"", "abc", "5 ", "1.5", "99999999999", "2147483648", "0x10", "$10", "1e3", "--1"};
    for (const char *text : cases) {
        try {
            parseFrameNumber(QString::fromLatin1(text));
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const pictoreel::Error &error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

struct RangeCase
{
    int first;
    int end;
    int frameCount;
    bool valid;
};

TEST(FrameRange, FirstBelowEndAndEndWithinTheVideo)
{
    const RangeCase cases[] = {
        {9, 10, 100, true}, // numeric, not textual, comparison
        {5, 5, 100, false}, // an empty range
        {6, 5, 100, false}, // a reversed range
        {0, 100, 100, true}, // the end may be the frame count
        {0, 101, 100, false}, // but not beyond it
        {99, 100, 100, true}, // the last frame alone
        {-1, 5, 100, false}, // no frame below 0
        {0, 1, 0, false}, // a file that could not be opened has no frames
    };
    for (const RangeCase &row : cases)
        EXPECT_EQ(isValidFrameRange(row.first, row.end, row.frameCount), row.valid)
            << row.first << " to " << row.end << " of " << row.frameCount;
}

} // namespace
