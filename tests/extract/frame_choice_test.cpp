/*
 * Checks how a request for frames becomes frame numbers and file names: every n-th frame, one each
 * so many seconds, or a typed list of frames and times. Times go through a FrameClock, built
 * either from a constant rate or from a table of start times, so several tests set the same
 * question to both kinds. Ranges are half-open: the first frame belongs to the range, the end does
 * not. Refusals arrive as pictoreel::Error, and failureOf turns them into text that a test can
 * search or compare.
 */
#include "extract/frame_choice.h"
#include "extract/frame_files.h"
#include "imaging/error.h"

#include <gtest/gtest.h>

namespace {

using Frames = std::vector<int>;

// Only pictoreel::Error is caught; another exception leaves the helper and fails the test. The
// fallback text holds no option name, so a search for "--every" or "--at" also fails when the call
// went through.
std::string failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const pictoreel::Error &error) {
        return error.what();
    }
    return "no failure";
}

TEST(EveryNthFrame, StepsFromTheRangesFirstFrameAndStopsBeforeItsEnd)
{
    EXPECT_EQ(everyNthFrame(0, 10, 1), Frames({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // 3, 8, 13, 18, and then 23 lies past 20. In the next case 18 is itself the end and is left
    // out.
    EXPECT_EQ(everyNthFrame(3, 20, 5), Frames({3, 8, 13, 18}));
    EXPECT_EQ(everyNthFrame(3, 18, 5), Frames({3, 8, 13}));
    EXPECT_EQ(everyNthFrame(7, 8, 100), Frames({7}));
    // No overflow on the last step of a long video.
    EXPECT_EQ(everyNthFrame(2147483640, 2147483647, 5), Frames({2147483640, 2147483645}));
    for (int step : {0, -3})
        EXPECT_NE(failureOf([step] { everyNthFrame(0, 10, step); }).find("--every"),
                  std::string::npos);
}

TEST(FramesEverySeconds, TakesTheFrameOnScreenAtEachStep)
{
    const FrameClock steady = FrameClock::constantRate(100, 25);
    // One second is 25 frames here. The step at 4.0 s would be frame 100, which is the end and so
    // not taken.
    EXPECT_EQ(framesEverySeconds(steady, 0, 100, 1.0), Frames({0, 25, 50, 75}));
    // From the range's first frame's time, not from 0.
    EXPECT_EQ(framesEverySeconds(steady, 10, 60, 0.5), Frames({10, 22, 35, 47}));
    // Steps shorter than a frame take each frame once.
    EXPECT_EQ(framesEverySeconds(steady, 0, 4, 0.01), Frames({0, 1, 2, 3}));

    // A variable rate: each frame keeps its own time.
    const FrameClock variable = FrameClock::fromTimes({0, 0.1, 0.15, 0.9, 1.0, 2.2}, 2.3);
    // The steps at 0, 0.5 and 1.0 s show frames 0, 2 and 4. Those at 1.5 and 2.0 s still show
    // frame 4, which is not repeated, and 2.5 s is past the end at 2.3, so frame 5, starting at
    // 2.2, is never met.
    EXPECT_EQ(framesEverySeconds(variable, 0, 6, 0.5), Frames({0, 2, 4}));
    // Three steps of 0.3 come to slightly less than 0.9 in doubles, yet frame 3, which starts at
    // 0.9, must be found.
    EXPECT_EQ(framesEverySeconds(variable, 0, 6, 0.3), Frames({0, 2, 3, 4}));

    // NaN compares false with everything, so a plain "step <= 0" test would let it through.
    for (double step : {0.0, -1.0, std::nan("")})
        EXPECT_NE(
            failureOf([&] { framesEverySeconds(steady, 0, 10, step); }).find("--every-seconds"),
            std::string::npos);
}

TEST(ParseFrameList, WholeNumbersAreFramesAndColonsOrSecondsAreTimes)
{
    const auto entries = parseFrameList("10, 0:01.5,00:02:03.250,2.5s,1:00:00,0s, 7");
    // Stops the test on a wrong count, since the loop below indexes expected by the entries'
    // positions.
    ASSERT_EQ(entries.size(), 7u);
    const struct
    {
        bool isTime;
        int frame;
        double seconds;
    } expected[] = {{false, 10, 0},  {true, 0, 1.5}, {true, 0, 123.25}, {true, 0, 2.5},
                    {true, 0, 3600}, {true, 0, 0},   {false, 7, 0}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].isTime, expected[i].isTime) << i;
        if (expected[i].isTime)
            EXPECT_DOUBLE_EQ(entries[i].seconds, expected[i].seconds) << i;
        else
            EXPECT_EQ(entries[i].frame, expected[i].frame) << i;
    }
}

TEST(ParseFrameList, RefusesWhatIsNeitherAFrameNorATime)
{
    // A fraction needs a colon or an s, so "2.5" alone is neither kind. Minutes and seconds after
    // a colon stop at 59, an empty entry is an error, and 99999999999 does not fit an int.
    for (const char *list : {"2.5", "-3", "", "1,,2", "0:61", "1:60:00", "s", "1.s", "ten",
                             "1:2:3:4", "0x10", "99999999999", "1e3s", "0:.5"}) {
        const std::string failure = failureOf([list] { parseFrameList(list); });
        EXPECT_NE(failure.find("--at"), std::string::npos) << list << ": " << failure;
    }
}

TEST(FramesAt, KeepsTheOrderGivenAndChecksEachAgainstTheRangeAndTheEnd)
{
    const FrameClock clock = FrameClock::constantRate(100, 25); // 4 seconds
    // Times round down to the frame on screen: 1.5 s * 25 = 37.5 gives 37, and 3.99 s gives 99.
    // The closing 0 shows that the list is not sorted.
    EXPECT_EQ(framesAt(clock, 0, 100, parseFrameList("10,0:01.5,2.5s,3.99s,0")),
              Frames({10, 37, 62, 99, 0}));
    EXPECT_EQ(framesAt(clock, 20, 40, parseFrameList("20,1s,39")), Frames({20, 25, 39}));

    // The whole message is compared. It repeats the entry as typed, gives the video's length in
    // the entry's own unit, and names the last frame inside the range, 39 for an end of 40.
    const struct
    {
        const char *list;
        int first, end;
        const char *message;
    } refused[] = {
        {"4s", 0, 100, "--at: 4s is past the end of the video (4.000 s)"},
        {"0:09", 0, 100, "--at: 0:09 is past the end of the video (4.000 s)"},
        {"100", 0, 100, "--at: 100 is past the end of the video (100 frames)"},
        {"19", 20, 40, "--at: 19 lies outside the range, frames 20 to 39"},
        {"2s", 20, 40, "--at: 2s lies outside the range, frames 20 to 39"},
    };
    for (const auto &row : refused)
        EXPECT_EQ(failureOf([&] { framesAt(clock, row.first, row.end, parseFrameList(row.list)); }),
                  row.message);
}

TEST(FrameFileName, CounterFrameNumberOrTimeAfterTheChosenName)
{
    // The number beside the naming is the counter's least width, where 0 means no padding. Frame
    // numbers are padded to six digits but never cut, and 7384.001 s is 2 h, 3 min and 4.001 s.
    const struct
    {
        FrameNameRule rule;
        int place, frame;
        double seconds;
        FrameFileFormat format;
        const char *expected;
    } cases[] = {
        {{FrameNaming::Counter, 0}, 3, 57, 2.28, FrameFileFormat::Png, "/c/clip_3.png"},
        {{FrameNaming::Counter, 4}, 3, 57, 2.28, FrameFileFormat::Jpeg, "/c/clip_0003.jpg"},
        {{FrameNaming::FrameNumber, 0}, 1, 123, 0, FrameFileFormat::Png, "/c/clip_000123.png"},
        {{FrameNaming::FrameNumber, 0}, 1, 1234567, 0, FrameFileFormat::Bmp, "/c/clip_1234567.bmp"},
        {{FrameNaming::Time, 0}, 1, 0, 62.5, FrameFileFormat::Png, "/c/clip_00-01-02.500.png"},
        {{FrameNaming::Time, 0}, 1, 0, 7384.001, FrameFileFormat::Gif, "/c/clip_02-03-04.001.gif"},
        {{FrameNaming::Time, 0}, 1, 0, 0, FrameFileFormat::Png, "/c/clip_00-00-00.000.png"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(frameFileName("/c/clip", row.rule, row.place, row.frame, row.seconds, row.format),
                  row.expected);
}

TEST(FrameClock, FrameAtATimeIsTheFrameOnScreen)
{
    const FrameClock steady = FrameClock::constantRate(50, 25);
    // Times outside the video are not clamped: before the start gives -1, and from the end onwards
    // the frame count, here 50.
    EXPECT_EQ(steady.frameAt(-0.001), -1);
    EXPECT_EQ(steady.frameAt(0), 0);
    EXPECT_EQ(steady.frameAt(0.2), 5); // 0.2 * 25 falls a little short of 5 in doubles
    EXPECT_EQ(steady.frameAt(1.999), 49);
    EXPECT_EQ(steady.frameAt(2.0), 50);
    const FrameClock variable = FrameClock::fromTimes({0, 0.5, 0.6}, 1.0);
    EXPECT_EQ(variable.frameAt(0.55), 1);
    EXPECT_EQ(variable.frameAt(0.6), 2);
    EXPECT_EQ(variable.frameAt(0.99), 2);
    EXPECT_EQ(variable.frameAt(1.0), 3);
}

} // namespace
