/*
 * Checks the arithmetic that turns durations, GIF delays and sound lengths into whole frames, and
 * the sharing of a total number of frames among pictures. Times are divided by the length of a
 * frame that streamScale gives for a nominal rate, and halves go to the even number. Lists of
 * timed entries are rounded on their running total, so that errors do not add up, while shared
 * totals are split in proportion to the counts.
 */
#include "compose/stream_timing.h"
#include "compose/timing.h"

#include <gtest/gtest.h>

using compose::streamScale;

TEST(Timing, SecondsBecomeFramesAtTheStreamsRealRate)
{
    struct Row
    {
        std::int64_t microseconds;
        // A scale is the milliseconds one frame lasts, so a nominal 24 frames a second really runs
        // at 1000 / 42 = 23.81. Over 1000 hours that gives 85714286 frames and not 86400000.
        std::int64_t at24, at25, at30; // scales 42, 40, 33
    };
    const Row rows[] = {
        {0, 0, 0, 0},
        {1, 1, 1, 1}, // anything above 0 shows at least once
        {21'000, 1, 1, 1}, // 0.5 frames at 24 rounds to 0, raised to 1
        {60'000, 1, 2, 2}, // 1.43, 1.5 -> 2 (even), 1.82
        {63'000, 2, 2, 2}, // 1.5 -> 2 (even)
        {82'500, 2, 2, 2}, // 30: 2.5 -> 2 (even)
        {100'000, 2, 2, 3}, // 25: 2.5 -> 2 (even)
        {1'000'000, 24, 25, 30},
        {2'500'000, 60, 62, 76}, // 25: 62.5 -> 62 (even)
        {3'600'000'000'000, 85714286, 90000000, 109090909}, // 1000 hours
    };
    for (const Row &row : rows) {
        EXPECT_EQ(compose::framesForDuration(row.microseconds, streamScale(24)), row.at24)
            << row.microseconds;
        EXPECT_EQ(compose::framesForDuration(row.microseconds, streamScale(25)), row.at25)
            << row.microseconds;
        EXPECT_EQ(compose::framesForDuration(row.microseconds, streamScale(30)), row.at30)
            << row.microseconds;
    }
}

TEST(Timing, GifDelaysBecomeFrames)
{
    struct Row
    {
        std::int32_t hundredths;
        std::int32_t at24, at25, at30;
    };
    const Row rows[] = {
        {0, 2, 2, 3}, // taken as 0.1 s: 2.38, 2.5 -> 2 (even), 3.03
        {3, 1, 1, 1}, // 0.71, 0.75, 0.91
        {10, 2, 2, 3},
        {100, 24, 25, 30},
    };
    for (const Row &row : rows) {
        // The rows are in hundredths of a second, as GIF files store them, and the function takes
        // milliseconds: 3 becomes 30 ms, which is 30 / 42 = 0.71 frames at 24.
        const std::int64_t time = compose::gifDelayMicroseconds(row.hundredths * 10);
        EXPECT_EQ(compose::framesForDuration(time, streamScale(24)), row.at24) << row.hundredths;
        EXPECT_EQ(compose::framesForDuration(time, streamScale(25)), row.at25) << row.hundredths;
        EXPECT_EQ(compose::framesForDuration(time, streamScale(30)), row.at30) << row.hundredths;
    }
}

TEST(Timing, TimedEntriesEndOnTheFrameNearestTheirRunningTotal)
{
    using Times = std::vector<std::optional<std::int64_t>>;
    // Rounded one by one, nine times 56.25 frames at 25 would give 9 x 56 = 504. An entry's count
    // is instead the distance between two rounded ends, which keeps the total at 506.
    const Times nineTimes(9, 2'250'000);
    const Times twentyGifFrames(20, compose::gifDelayMicroseconds(100));
    // A delay of 0 counts as 0.1 s, so twenty of them last 2 s: 2000 / 33 = 60.6, or 61 frames at
    // 30.
    const Times twentyUnsetDelays(20, compose::gifDelayMicroseconds(0));
    const struct
    {
        const char *name;
        std::vector<std::int32_t> counts;
        Times times;
        int fps;
        std::vector<std::int32_t> expected; // empty: only the total is checked
        std::int64_t total;
    } rows[] = {
        // 56.25 frames each: the ends 56, 112.5 -> 112, 168.75 -> 169, ... 506.25 -> 506.
        {"nine of 2.25 s at 25",
         std::vector<std::int32_t>(9, 1),
         nineTimes,
         25,
         {56, 56, 57, 56, 56, 57, 56, 56, 56},
         506},
        {"nine of 2.25 s at 24", std::vector<std::int32_t>(9, 1), nineTimes, 24, {}, 482}, // 482.1
        {"nine of 2.25 s at 30", std::vector<std::int32_t>(9, 1), nineTimes, 30, {}, 614}, // 613.6
        {"twenty GIF frames of 0.1 s at 25",
         std::vector<std::int32_t>(20, 1),
         twentyGifFrames,
         25,
         {2, 3, 3, 2, 2, 3, 3, 2, 2, 3, 3, 2, 2, 3, 3, 2, 2, 3, 3, 2}, // ends 2.5 -> 2, 7.5 -> 8
         50},
        {"twenty GIF frames of 0.1 s at 24",
         std::vector<std::int32_t>(20, 1),
         twentyGifFrames,
         24,
         {},
         48}, // 47.6
        {"delays of 0 at 30", std::vector<std::int32_t>(20, 1), twentyUnsetDelays, 30, {}, 61},
        // Counted entries add their frames; negative counts add none; no time gives no frame,
        // a time shorter than half a frame still one.
        {"mixed at 25",
         {3, 1, -2, 1, 1, 1},
         {std::nullopt, 60'000, std::nullopt, 0, 1, 60'000},
         25,
         {3, 1, -2, 0, 1, 1},
         6},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Counted entries move the running total too. In the mixed row 3 counted frames and 1.5
        // timed ones end at 4.5, rounded to 4, so the first 60 ms entry gets 1 frame, where alone
        // it would get 2.
        const std::vector<std::int32_t> counts
            = compose::countsForTimes(row.counts, row.times, streamScale(row.fps));
        ASSERT_EQ(counts.size(), row.counts.size());
        if (!row.expected.empty()) {
            EXPECT_EQ(counts, row.expected);
        }
        std::int64_t total = 0;
        // A negative count stays in the result as it was but stands for no frames, so it must not
        // lower the total.
        for (const std::int32_t count : counts)
            total += std::max(0, count);
        EXPECT_EQ(total, row.total);
    }
}

TEST(Timing, SoundLengthBecomesFrames)
{
    // 10 s and 10.5 s of 44.1 kHz sound.
    EXPECT_EQ(compose::framesForSound(441000, 1, 44100, streamScale(24)), 238); // 238.1
    // The sound lasts length x scale / rate seconds: 441000 x 1 / 44100 = 10 s, and 10 s / 40 ms =
    // 250 frames.
    EXPECT_EQ(compose::framesForSound(441000, 1, 44100, streamScale(25)), 250);
    EXPECT_EQ(compose::framesForSound(441000, 1, 44100, streamScale(30)), 303); // 303.03
    // The half goes to the even 262, as it does for picture times.
    EXPECT_EQ(compose::framesForSound(463050, 1, 44100, streamScale(25)), 262); // 262.5
    // Block-based scale: 4-byte blocks at 176400 bytes a second.
    EXPECT_EQ(compose::framesForSound(441000, 4, 176400, streamScale(25)), 250);
    // The length times the scale is about 1.8e19, already past the largest 64-bit signed value of
    // about 9.2e18, so the result has to stop at that value and not wrap round.
    EXPECT_EQ(compose::framesForSound(0xFFFFFFFFu, 0xFFFFFFFFu, 1, 1), INT64_MAX) << "clamped";
}

TEST(Timing, FramesAreSharedByLargestRemainder)
{
    struct Row
    {
        const char *name;
        std::vector<std::int32_t> counts;
        std::int64_t total;
        // Each entry gets the whole part of its share, and the frames left go to the largest
        // remainders. For 10, 20, 30 and 13 frames the whole parts 2, 4 and 6 leave one, which
        // goes to the 0.5 of the third. Counts above 0 keep at least one frame, even if the sum
        // then exceeds the total: 2 frames over three entries give 1, 1, 1.
        std::vector<std::int32_t> shared;
    };
    const Row rows[] = {
        {"even shares, one left to the first", {1, 1, 1}, 10, {4, 3, 3}},
        {"tie goes to the earlier entry", {1, 1}, 3, {2, 1}},
        {"skipped entries stay", {2, 0, 3, -1}, 7, {3, 0, 4, -1}},
        {"largest remainder wins", {3, 1}, 6, {5, 1}}, // 4.5, 1.5: tie -> first
        {"a small entry keeps one frame", {1, 100}, 10, {1, 9}},
        {"fewer frames than entries", {5, 5, 5}, 2, {1, 1, 1}},
        {"scaled down", {10, 20, 30}, 13, {2, 4, 7}}, // 2.17, 4.33, 6.5
        {"nothing with frames", {0, -2}, 50, {0, -2}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(compose::shareFrames(row.counts, row.total), row.shared) << row.name;
}

TEST(Timing, AGifSharesAsOnePictureAndKeepsItsDelays)
{
    // Two stills, a GIF of four frames timed 1 : 1 : 2 : 2, a still; then a count of 0.
    const std::vector<std::int32_t> counts {1, 1, 1, 1, 2, 2, 3, 0};
    // Entries with the same number are frames of one GIF, here numbered by its first entry, and -1
    // marks a picture of its own. The GIF weighs 1 in the sharing although its counts add up to 6;
    // those counts matter only when its own 8 frames are divided.
    const std::vector<int> groups {-1, -1, 2, 2, 2, 2, -1, -1};
    // Units 1, 1, 1 (the GIF) and 3 share 48 frames as 8, 8, 8, 24; the GIF's 8 go
    // 1 : 1 : 2 : 2 as 1, 1, 3, 3.
    EXPECT_EQ(compose::shareFramesByPictures(counts, groups, 48),
              (std::vector<std::int32_t> {8, 8, 1, 1, 3, 3, 24, 0}));
    // Two GIFs that stand apart are two pictures.
    EXPECT_EQ(compose::shareFramesByPictures(std::vector<std::int32_t> {2, 2, 1, 2, 2},
                                             std::vector<int> {0, 0, -1, 3, 3}, 30),
              (std::vector<std::int32_t> {5, 5, 10, 5, 5}));
    // Without GIF frames it is the plain sharing.
    EXPECT_EQ(compose::shareFramesByPictures(std::vector<std::int32_t> {1, 2, 3},
                                             std::vector<int> {-1, -1, -1}, 12),
              compose::shareFrames(std::vector<std::int32_t> {1, 2, 3}, 12));
}
