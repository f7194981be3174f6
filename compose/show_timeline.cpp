/*
 * Lays the entries of the frame list along the video and tells what a given frame shows. The
 * constructor checks the transitions and gives each entry a start, pulled back by the overlap with
 * the entry before. Looking up a frame and cutting the video into segments both work from those
 * starts and overlaps, and both rely on the constructor's check that no more than two entries meet
 * in a frame.
 */
#include "compose/show_timeline.h"

#include "imaging/error.h"

#include <algorithm>

namespace compose {
namespace {

// Lives as long as the program, because motionOf hands out a reference into it.
const PictureShow stillShow;

const PictureShow &showOf(const CompositionRun &run, int picture)
{
    return std::size_t(picture) < run.Show.size() ? run.Show[std::size_t(picture)] : stillShow;
}

QString nameOf(const CompositionRun &run, const FrameEntry &entry)
{
    return run.pictures ? run.pictures->pictureName(entry.picture)
                        : QStringLiteral("picture %1").arg(entry.picture + 1);
}

} // namespace

ShowTimeline::ShowTimeline(const CompositionRun &run)
    : run(run)
{
    const Frames &list = run.FrameList;
    int start = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const PictureShow &show = showOf(run, list[i].picture);
        Entry entry;
        entry.start = start;
        entry.count = list[i].count;
        entry.moves = show.motion.kind != MotionKind::None;
        const bool last = i + 1 == list.size();
        // The last entry has nothing to blend into, so its transition is ignored. This also keeps
        // the reads of entry i + 1 below inside the list.
        entry.kind
            = last ? TransitionKind::Cut : resolveTransition(show.transition.kind, list[i].picture);
        entry.outgoing = entry.kind == TransitionKind::Cut ? 0 : show.transition.frames;
        if (entry.outgoing < 0)
            entry.outgoing = 0;
        // A transition without frames becomes a cut, so the kind and the length agree.
        if (entry.outgoing == 0)
            entry.kind = TransitionKind::Cut;
        const int incoming = entries.empty() ? 0 : entries.back().outgoing;
        if (entry.outgoing > 0
            && (entry.outgoing > entry.count || entry.outgoing > list[i + 1].count))
            throw pictoreel::Error(
                QStringLiteral("The transition from %1 to %2 lasts %3 frames, longer than %4 "
                               "(%5 frames)")
                    .arg(nameOf(run, list[i]), nameOf(run, list[i + 1]))
                    .arg(entry.outgoing)
                    .arg(nameOf(run, entry.outgoing > entry.count ? list[i] : list[i + 1]))
                    .arg(std::min(entry.count, list[i + 1].count))
                    .toStdString());
        // Three pictures at once have no defined blend.
        if (incoming + entry.outgoing > entry.count)
            throw pictoreel::Error(
                QStringLiteral("The transitions from %1 to %2 and from %2 to %3 last %4 frames "
                               "together, longer than %2 (%5 frames)")
                    .arg(nameOf(run, list[i - 1]), nameOf(run, list[i]), nameOf(run, list[i + 1]))
                    .arg(incoming + entry.outgoing)
                    .arg(entry.count)
                    .toStdString());
        entries.push_back(entry);
        // The next entry starts before this one ends: counts of 50 and 40 with a transition of 10
        // start at 0 and 40, and the video has 80 frames.
        start += entry.count - entry.outgoing;
    }
    totalFrames = start;
}

ShowMoment ShowTimeline::at(int frame) const
{
    // The last entry that starts at or before the frame.
    const auto after = std::upper_bound(entries.begin(), entries.end(), frame,
                                        [](int f, const Entry &entry) { return f < entry.start; });
    // The frame must lie from 0 to length() - 1; a negative one would give entry -1.
    const int e = int(after - entries.begin()) - 1;
    ShowMoment moment;
    moment.current = {e, frame - entries[std::size_t(e)].start};
    if (e > 0) {
        const Entry &before = entries[std::size_t(e) - 1];
        const int step = frame - entries[std::size_t(e)].start;
        // In the 50 and 40 example, frame 43 is step 3: frame 43 of the first entry blends into
        // frame 3 of the second.
        if (step < before.outgoing) {
            moment.next = moment.current;
            moment.current = {e - 1, frame - before.start};
            moment.kind = before.kind;
            moment.step = step;
            moment.steps = before.outgoing;
        }
    }
    return moment;
}

std::vector<ShowSegment> ShowTimeline::segments() const
{
    std::vector<ShowSegment> segments;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const Entry &entry = entries[e];
        const int incoming = e > 0 ? entries[e - 1].outgoing : 0;
        // Stops where the next entry starts, so an overlap is listed once, by the incoming entry.
        // For two still pictures of 50 and 40 frames with a transition of 10 this gives one
        // segment of 40, ten of 1 and one of 30.
        const int end = e + 1 < entries.size() ? entries[e + 1].start : totalFrames;
        for (int f = entry.start; f < entry.start + incoming; ++f)
            segments.push_back({f, 1});
        const int still = end - (entry.start + incoming);
        // Nothing is left when the two transitions fill the entry.
        if (still <= 0)
            continue;
        if (entry.moves)
            for (int f = entry.start + incoming; f < end; ++f)
                segments.push_back({f, 1});
        else
            segments.push_back({entry.start + incoming, still});
    }
    return segments;
}

const PictureMotion &ShowTimeline::motionOf(int entry) const
{
    return showOf(run, run.FrameList[std::size_t(entry)].picture).motion;
}

} // namespace compose
