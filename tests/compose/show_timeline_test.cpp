/*
 * Checks how pictures shown one after another are laid out on a common row of frames when
 * neighbours overlap during a transition. The tests build a CompositionRun from plain numbers with
 * runOf, give it to ShowTimeline and ask for its length, for the picture or pair of pictures shown
 * at a frame, and for its segments. Runs whose transitions do not fit go through refusal, which
 * turns the thrown error into text that can be compared.
 */
#include "compose/show_timeline.h"

#include "imaging/error.h"

#include <gtest/gtest.h>

namespace {

// Entry i lasts counts[i] frames, and transitions[i] is its overlap with entry i + 1. Both other
// lists may be shorter than counts: entries past their end keep the default transition and motion.
compose::CompositionRun runOf(const std::vector<int> &counts, const std::vector<int> &transitions,
                              const std::vector<bool> &moving = {})
{
    compose::CompositionRun run;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        run.FrameList.push_back({int(i), counts[i]});
        compose::PictureShow show;
        if (i < transitions.size())
            show.transition = {compose::TransitionKind::Crossfade, transitions[i]};
        if (i < moving.size() && moving[i])
            show.motion.kind = compose::MotionKind::ZoomIn;
        run.Show.push_back(show);
    }
    return run;
}

// An empty result means the timeline was built, so the same helper also checks that a run is
// accepted. Exceptions of another type are not caught here and fail the test.
std::string refusal(const compose::CompositionRun &run)
{
    try {
        compose::ShowTimeline timeline(run);
    } catch (const pictoreel::Error &error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST(ShowTimeline, LastsTheCountsLessTheOverlaps)
{
    struct Row
    {
        std::vector<int> counts, transitions;
        int length;
    } rows[] = {
        {{5, 6, 4}, {2, 3}, 10}, {{75, 75, 75}, {25, 25}, 175},
        {{3, 3}, {3}, 3}, // a transition as long as both pictures
        {{4}, {2}, 4}, // the last picture has no next one to blend into
        {{5, 6}, {0}, 11},
    };
    for (const Row &row : rows)
        EXPECT_EQ(compose::ShowTimeline(runOf(row.counts, row.transitions)).length(), row.length);
}

TEST(ShowTimeline, OverlapsPairTheEndOfOnePictureWithTheStartOfTheNext)
{
    // Picture 0 covers frames 0 to 4. Picture 1 starts 2 frames before its end, at 5 - 2 = 3, and
    // covers 3 to 8; picture 2 starts at 9 - 3 = 6 and covers 6 to 9.
    const compose::CompositionRun run = runOf({5, 6, 4}, {2, 3});
    const compose::ShowTimeline timeline(run);
    struct Row
    {
        int frame;
        int entry, local;
        int nextEntry, nextLocal, step; // nextEntry -1: one picture alone
    } rows[] = {
        {0, 0, 0, -1, 0, 0}, {2, 0, 2, -1, 0, 0}, {3, 0, 3, 1, 0, 0}, {4, 0, 4, 1, 1, 1},
        {5, 1, 2, -1, 0, 0}, {6, 1, 3, 2, 0, 0},  {8, 1, 5, 2, 2, 2}, {9, 2, 3, -1, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("frame " + std::to_string(row.frame));
        const compose::ShowMoment moment = timeline.at(row.frame);
        EXPECT_EQ(moment.current.entry, row.entry);
        EXPECT_EQ(moment.current.frame, row.local);
        // The step and the kind are compared only during an overlap, so the zeros in the other
        // rows' last columns are fillers.
        ASSERT_EQ(moment.next.has_value(), row.nextEntry >= 0);
        if (moment.next) {
            EXPECT_EQ(moment.next->entry, row.nextEntry);
            EXPECT_EQ(moment.next->frame, row.nextLocal);
            EXPECT_EQ(moment.step, row.step);
            EXPECT_EQ(moment.kind, compose::TransitionKind::Crossfade);
        }
    }
}

TEST(ShowTimeline, StillPicturesBetweenTransitionsAreOneSegment)
{
    const compose::ShowTimeline timeline(runOf({5, 6, 4}, {2, 3}, {false, true, false}));
    std::vector<std::pair<int, int>> segments;
    for (const compose::ShowSegment &segment : timeline.segments())
        segments.push_back({segment.firstFrame, segment.count});
    // Frames 0 to 2 show picture 0 alone and unmoving, so they are one segment. Frames 3, 4 and 6
    // to 8 are blends and frame 5 shows the moving picture 1, so each stands alone. Frame 9 is all
    // that is left of picture 2.
    const std::vector<std::pair<int, int>> expected
        = {{0, 3}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}};
    EXPECT_EQ(segments, expected);
}

TEST(ShowTimeline, TransitionsThatDoNotFitAreRefusedNamingThePictures)
{
    EXPECT_EQ(refusal(runOf({5, 2}, {3})),
              "The transition from picture 1 to picture 2 lasts 3 frames, longer than picture 2 "
              "(2 frames)");
    EXPECT_EQ(refusal(runOf({2, 5}, {3})),
              "The transition from picture 1 to picture 2 lasts 3 frames, longer than picture 1 "
              "(2 frames)");
    // Each transition fits picture 2 alone, but 3 + 2 = 5 frames are more than its 4. With 2 + 2 =
    // 4, as in the last check, they fill it exactly and the run is accepted.
    EXPECT_EQ(refusal(runOf({5, 4, 5}, {3, 2})),
              "The transitions from picture 1 to picture 2 and from picture 2 to picture 3 last 5 "
              "frames together, longer than picture 2 (4 frames)");
    EXPECT_EQ(refusal(runOf({5, 4, 5}, {2, 2})), "");
}
