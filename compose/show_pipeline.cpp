#include "compose/show_pipeline.h"

#include <sched.h>

namespace compose {
namespace {

// The cores this process may run on (taskset narrows them).
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return int(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, CPU_COUNT(&set));
}

constexpr int maximumWorkers = 6;

} // namespace

bool runIsShow(const CompositionRun &run)
{
    for (const PictureShow &show : run.Show)
        if (show.motion.kind != MotionKind::None
            || (show.transition.kind != TransitionKind::Cut && show.transition.frames > 0))
            return true;
    return false;
}

int videoFrameCount(const CompositionRun &run)
{
    return runIsShow(run) ? ShowTimeline(run).length() : frameCount(run.FrameList);
}

std::unique_ptr<FrameSupply> makeFrameSupply(const CompositionRun &run, bool jpegPlanes)
{
    if (runIsShow(run))
        return std::make_unique<ShowPipeline>(run);
    return std::make_unique<FramePipeline>(run, jpegPlanes);
}

ShowPipeline::ShowPipeline(const CompositionRun &run)
    : run(run)
    , timeline(run)
    , segments(timeline.segments())
    , pictures(*run.pictures,
               [&run](int index, QImage picture) {
                   return prepareShowPicture(run, index, std::move(picture));
               })
    , renderer(run, timeline, pictures)
{
    // A few workers draw far faster than an encoder takes frames; more would only hold more
    // frames in memory and take cores from the encoder.
    const int drawers = std::min(usableCores(), maximumWorkers);
    ahead = std::size_t(drawers + 2);
    for (int i = 0; i < drawers; ++i)
        workers.emplace_back([this] { work(); });
}

ShowPipeline::~ShowPipeline()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread &worker : workers)
        worker.join();
}

bool ShowPipeline::next(PackedFrame &frame)
{
    std::unique_lock lock(mutex);
    if (!frame.dib.bytes.empty())
        spare.push_back(std::move(frame.dib));
    changed.notify_all();
    changed.wait(lock, [&] { return drawn.count(given) || failure || given == segments.size(); });
    const auto found = drawn.find(given);
    if (found == drawn.end()) {
        if (failure)
            std::rethrow_exception(failure);
        return false;
    }
    frame = std::move(found->second);
    drawn.erase(found);
    ++given;
    changed.notify_all();
    return true;
}

void ShowPipeline::work()
{
    ShowRenderer::Buffers buffers;
    for (;;) {
        PackedFrame packed;
        std::size_t segment = 0;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] {
                return stopping || failure || taken == segments.size() || taken < given + ahead;
            });
            if (stopping || failure || taken == segments.size())
                return;
            segment = taken++;
            if (!spare.empty()) {
                packed.dib = std::move(spare.back());
                spare.pop_back();
            }
        }
        try {
            const ShowSegment &span = segments[segment];
            packFrame(renderer.render(span.firstFrame, buffers), run.PixelBits, span.firstFrame,
                      span.count, packed);
        } catch (...) {
            const std::lock_guard lock(mutex);
            failure = std::current_exception();
            changed.notify_all();
            return;
        }
        {
            const std::lock_guard lock(mutex);
            drawn.emplace(segment, std::move(packed));
        }
        changed.notify_all();
    }
}

} // namespace compose
