#include "compose/show_pipeline.h"

#include "compose/deflicker_gains.h"

namespace compose {
namespace {

constexpr int maximumWorkers = 6;

// Bytes of one packed frame of the run, the unit of the pool's budget.
std::size_t frameBytes(const CompositionRun &run)
{
    return std::size_t(run.FrameWidth) * std::size_t(run.FrameHeight) * 4 + 4096;
}

} // namespace

bool runIsShow(const CompositionRun &run)
{
    for (const PictureShow &show : run.Show)
        if (show.motion.kind != MotionKind::None
            || (show.transition.kind != TransitionKind::Cut && show.transition.frames > 0)
            || !show.caption.text.isEmpty())
            return true;
    return false;
}

QStringList captionFontNotes(const CompositionRun &run)
{
    QStringList notes;
    for (const PictureShow &show : run.Show)
        if (const std::optional<QString> note = captionFontNote(show.caption);
            note && !notes.contains(*note))
            notes << *note;
    return notes;
}

int videoFrameCount(const CompositionRun &run)
{
    return runIsShow(run) ? ShowTimeline(run).length() : frameCount(run.FrameList);
}

std::unique_ptr<FrameSupply> makeFrameSupply(const CompositionRun &run, bool jpegPlanes)
{
    if (runIsShow(run))
        return std::make_unique<ShowPipeline>(run);
    return std::make_unique<FramePipeline>(run, machineWorkerCount(), jpegPlanes);
}

ShowPipeline::ShowPipeline(const CompositionRun &run)
    : run(run)
    , timeline(run)
    , segments(timeline.segments())
    , pictures(*run.pictures, [&run](int index) { return readShowPicture(run, index); })
    , renderer(run, timeline, pictures,
               runDeflickerGains(run, machineWorkerCount(),
                                 std::size_t(maximumWorkers + 2) * frameBytes(run)))
    // A few workers draw far faster than an encoder takes frames; more would only hold more
    // frames in memory and take cores from the encoder.
    , pool(
          int(segments.size()), std::min(machineWorkerCount(), maximumWorkers),
          std::size_t(maximumWorkers + 2) * frameBytes(run),
          [this](int segment, PackedFrame &packed,
                 const OrderedPool<PackedFrame>::Holding &holding) {
              draw(segment, packed, holding);
          },
          [](const PackedFrame &packed) { return packed.dib.bytes.size(); })
{ }

bool ShowPipeline::next(PackedFrame &frame)
{
    return pool.next(frame);
}

void ShowPipeline::draw(int segment, PackedFrame &packed,
                        const OrderedPool<PackedFrame>::Holding &holding)
{
    // Each worker keeps its scratch pictures from segment to segment.
    thread_local ShowRenderer::Buffers buffers;
    const ShowSegment &span = segments[std::size_t(segment)];
    packFrame(renderer.render(span.firstFrame, buffers), run.PixelBits, span.firstFrame, span.count,
              packed);
    holding(packed.dib.bytes.size());
}

} // namespace compose
