#pragma once

#include <vector>

// When each frame of a video starts, in seconds from the start of its first frame. A video
// of constant rate computes it; one of variable rate keeps each frame's own time.
class FrameClock
{
public:
    static FrameClock constantRate(int frameCount, double framesPerSecond);
    // Start times in presentation order, the first at 0; `end` is when the last frame ends.
    static FrameClock fromTimes(std::vector<double> starts, double end);

    int frameCount() const { return count; }
    double start(int frame) const;
    // When the last frame ends.
    double duration() const;
    // The frame on screen at `seconds`; -1 before the first frame, frameCount() at the end
    // and after it.
    int frameAt(double seconds) const;

private:
    int count = 0;
    double rate = 0; // frames per second when constant
    std::vector<double> starts; // when not constant
    double end = 0;
};
