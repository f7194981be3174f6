#include "compose/show_renderer.h"

#include "compose/frame_drawing.h"
#include "compose/transition_drawing.h"
#include "imaging/error.h"
#include "imaging/rect_sampler.h"

namespace compose {

ShowRenderer::ShowRenderer(const CompositionRun &run, const ShowTimeline &timeline,
                           ShowPictures &pictures)
    : run(run)
    , timeline(timeline)
    , pictures(pictures)
{ }

QImage ShowRenderer::renderLayer(const ShowLayer &layer, QImage &out) const
{
    const FrameEntry &entry = run.FrameList[std::size_t(layer.entry)];
    pictures.readAhead(entry.picture + 1);
    const QImage picture = pictures.picture(entry.picture);
    const std::optional<MotionPath> path
        = resolveMotion(timeline.motionOf(layer.entry), picture.size(), out.size(), entry.picture);
    if (!path)
        return drawStillFrame(picture, run.PixelBits, run.StretchFrames, run.Proportions, out);
    imaging::sampleRectangle(picture, rectangleAt(*path, layer.frame, entry.count), out, {});
    return out;
}

QImage &ShowRenderer::buffer(QImage &picture) const
{
    if (picture.isNull()) {
        picture = QImage(run.FrameWidth, run.FrameHeight, QImage::Format_BGR888);
        if (picture.isNull())
            throw pictoreel::Error("Out of memory");
    }
    return picture;
}

QImage ShowRenderer::render(int frame, Buffers &buffers) const
{
    const ShowMoment moment = timeline.at(frame);
    if (!moment.next)
        return renderLayer(moment.current, buffer(buffers.frame));
    const QImage current = renderLayer(moment.current, buffer(buffers.current));
    const QImage next = renderLayer(*moment.next, buffer(buffers.next));
    QImage &out = buffer(buffers.frame);
    drawTransition(moment.kind, moment.step, moment.steps, current, next, out);
    return out;
}

} // namespace compose
