#pragma once

#include "compose/composition.h"
#include "compose/show.h"

#include <optional>
#include <vector>

namespace compose {

// One picture's part in a frame: the entry of the frame list and the picture's own frame.
struct ShowLayer
{
    int entry = 0; // index in the run's FrameList
    int frame = 0; // 0 .. the entry's count - 1
};

// What frame number f of a show is made of: one picture, or two during a transition.
struct ShowMoment
{
    ShowLayer current;
    std::optional<ShowLayer> next; // the incoming picture, during a transition
    TransitionKind kind = TransitionKind::Cut;
    int step = 0; // j, the overlap's frame counted from 0
    int steps = 0; // D, the overlap's length
};

// Frames of the video that are all the same picture, drawn once.
struct ShowSegment
{
    int firstFrame = 0;
    int count = 0;
};

// Where every frame of a show comes from. Each entry of the frame list lasts its count, and its
// transition overlaps its last D frames with the next entry's first D, so the video lasts the
// sum of the counts less the sum of the transitions. Built from the run's FrameList and Show.
class ShowTimeline
{
public:
    // Throws pictoreel::Error naming both pictures when a transition is longer than either
    // of them, or when a picture's two transitions together are longer than it.
    explicit ShowTimeline(const CompositionRun &run);

    int length() const { return totalFrames; }
    // The frame where an entry is first shown.
    int startOf(int entry) const { return entries[std::size_t(entry)].start; }
    ShowMoment at(int frame) const;
    // The frames in order as runs of equal frames: one per frame where something moves or
    // blends, one for all the frames of a picture that stands still between transitions.
    std::vector<ShowSegment> segments() const;
    // The motion of an entry, as the run gives it.
    const PictureMotion &motionOf(int entry) const;

private:
    struct Entry
    {
        int start = 0; // frame where the entry is first shown
        int count = 0;
        int outgoing = 0; // frames of its transition to the next entry
        TransitionKind kind = TransitionKind::Cut;
        bool moves = false;
    };

    const CompositionRun &run;
    std::vector<Entry> entries;
    int totalFrames = 0;
};

} // namespace compose
