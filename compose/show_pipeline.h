#pragma once

#include "compose/frame_pipeline.h"
#include "compose/show_pictures.h"
#include "compose/show_renderer.h"
#include "compose/show_timeline.h"

#include <QStringList>
#include <memory>

namespace compose {

// Whether any picture of the run moves or blends into the next: such a run draws its frames
// one by one through ShowPipeline.
bool runIsShow(const CompositionRun &run);
// One line for each caption font that is not installed, saying what draws it instead.
QStringList captionFontNotes(const CompositionRun &run);
// The frames the run's video has: the counts less the transitions' overlaps.
int videoFrameCount(const CompositionRun &run);

class FrameSupply;
// The frames of the run in order: a show's through ShowPipeline, still pictures' through
// FramePipeline (which gives JPEGs' own planes where it can when jpegPlanes is set). The run
// must outlive the supply.
std::unique_ptr<FrameSupply> makeFrameSupply(const CompositionRun &run, bool jpegPlanes = false);

// Draws and packs the frames of a show on a few worker threads (one per core, up to six), a
// bounded number of frames ahead of the writer, and hands them out in order. A picture that stands
// still between transitions is drawn once for all its frames.
class ShowPipeline : public FrameSupply
{
public:
    // Throws pictoreel::Error, before any thread starts, when the transitions do not fit.
    explicit ShowPipeline(const CompositionRun &run);
    ShowPipeline(const ShowPipeline &) = delete;
    ShowPipeline &operator=(const ShowPipeline &) = delete;

    bool next(PackedFrame &frame) override;

private:
    void draw(int segment, PackedFrame &packed, const OrderedPool<PackedFrame>::Holding &holding);

    const CompositionRun &run;
    const ShowTimeline timeline;
    const std::vector<ShowSegment> segments;
    ShowPictures pictures;
    const ShowRenderer renderer;
    OrderedPool<PackedFrame> pool; // last: its workers use the members above
};

} // namespace compose
