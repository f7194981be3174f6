/*
 * Converts between frame numbers and seconds in two ways. A clock with a positive rate calculates,
 * while one built from a table leaves the rate at 0 and looks its start times up.
 */
#include "extract/frame_clock.h"

#include <algorithm>
#include <cmath>

FrameClock FrameClock::constantRate(int frameCount, double framesPerSecond)
{
    FrameClock clock;
    clock.count = std::max(frameCount, 0);
    // The rate must stay above 0, because 0 marks a table clock and would send lookups to the
    // empty table.
    clock.rate = framesPerSecond > 0 ? framesPerSecond : 1;
    clock.end = clock.count / clock.rate;
    return clock;
}

FrameClock FrameClock::fromTimes(std::vector<double> starts, double end)
{
    FrameClock clock;
    clock.count = int(starts.size());
    clock.starts = std::move(starts);
    clock.end = end;
    return clock;
}

double FrameClock::start(int frame) const
{
    if (rate > 0)
        return frame / rate;
    return starts[std::size_t(frame)];
}

double FrameClock::duration() const
{
    return end;
}

int FrameClock::frameAt(double seconds) const
{
    if (seconds < 0)
        return -1;
    if (seconds >= end)
        return count;
    if (rate > 0) {
        // A millionth of a frame of slack, so 0.2 s at 25 frames per second is frame 5
        // whatever the rounding of 0.2 * 25.
        return std::min(int(std::floor(seconds * rate + 1e-6)), count - 1);
    }
    // With starts 0, 0.5 and 1.25, a time of 0.6 finds 1.25 at index 2, so frame 1 is showing.
    const auto after = std::upper_bound(starts.begin(), starts.end(), seconds + 1e-9);
    return int(after - starts.begin()) - 1;
}
