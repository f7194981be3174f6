/*
 * Turns display times into repetition counts for the list. timeGifFrames() collects the delays of
 * animation frames and passes them to timeEntries(), which has the counts worked out for the whole
 * list and writes back only those of timed entries.
 */
#include "app/gif_frame_timing.h"

#include "compose/stream_timing.h"
#include "compose/timing.h"

void timeGifFrames(PictureList &list, int framesPerSecond, int first)
{
    // One element per entry, as timeEntries() demands; those before `first` and those without a
    // delay stay empty.
    std::vector<std::optional<std::int64_t>> times(size_t(list.size()));
    for (int entry = first; entry < list.size(); ++entry)
        if (const std::optional<int> delay = list.animationDelay(entry))
            times[size_t(entry)] = compose::gifDelayMicroseconds(*delay);
    timeEntries(list, times, framesPerSecond);
}

void timeEntries(PictureList &list, const std::vector<std::optional<std::int64_t>> &times,
                 int framesPerSecond)
{
    if (framesPerSecond < compose::minimumFramesPerSecond
        || framesPerSecond > compose::maximumFramesPerSecond || times.size() != size_t(list.size()))
        return;
    // The current counts go in too, because untimed entries also take up running time.
    const std::vector<std::int32_t> counts = compose::countsForTimes(
        list.RepetitionCounts(), times, compose::streamScale(framesPerSecond));
    for (int entry = 0; entry < list.size(); ++entry)
        if (times[size_t(entry)])
            list.setCount(entry, counts[size_t(entry)]);
}
