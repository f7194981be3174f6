#include "compose/show_renderer.h"

#include "compose/frame_drawing.h"
#include "compose/transition_drawing.h"
#include "imaging/error.h"
#include "imaging/rect_sampler.h"

#include <cmath>

namespace compose {

namespace {

const PictureShow &showOf(const CompositionRun &run, int index)
{
    static const PictureShow still;
    return std::size_t(index) < run.Show.size() ? run.Show[std::size_t(index)] : still;
}

// Shrinking once by less than this saves too little to be worth a second filtering.
constexpr double leastShrink = 1.5;

} // namespace

ShowPicture prepareShowPicture(const CompositionRun &run, int index, QImage picture)
{
    const QSize frame(run.FrameWidth, run.FrameHeight);
    ShowPicture prepared {picture, picture.size()};
    const std::optional<MotionPath> path
        = resolveMotion(showOf(run, index).motion, picture.size(), frame, index);
    if (!path)
        return prepared;
    if (picture.format() != QImage::Format_BGR888)
        prepared.picture = picture.convertToFormat(QImage::Format_BGR888);
    // The size changes geometrically, so the least shrink is at one end.
    const double shrinkX = std::min(path->from.width(), path->to.width()) / frame.width();
    const double shrinkY = std::min(path->from.height(), path->to.height()) / frame.height();
    if (std::min(shrinkX, shrinkY) < leastShrink)
        return prepared;
    QImage shrunk(int(std::ceil(picture.width() / shrinkX)),
                  int(std::ceil(picture.height() / shrinkY)), QImage::Format_BGR888);
    if (shrunk.isNull())
        throw pictoreel::Error("Out of memory");
    imaging::sampleRectangle(prepared.picture, QRectF(QPointF(0, 0), QSizeF(picture.size())),
                             shrunk, {});
    prepared.shrink
        = {double(picture.width()) / shrunk.width(), double(picture.height()) / shrunk.height()};
    prepared.picture = shrunk;
    return prepared;
}

ShowRenderer::ShowRenderer(const CompositionRun &run, const ShowTimeline &timeline,
                           ShowPictures &pictures)
    : run(run)
    , timeline(timeline)
    , pictures(pictures)
{ }

QImage ShowRenderer::renderLayer(const ShowLayer &layer, QImage &out) const
{
    const PictureCaption &caption
        = showOf(run, run.FrameList[std::size_t(layer.entry)].picture).caption;
    if (caption.text.isEmpty())
        return renderPicture(layer, out);
    // The caption goes on after sampling, so it stays put while the picture moves.
    const QImage drawn = renderPicture(layer, out);
    if (drawn.constBits() != out.constBits())
        out = drawn.copy();
    drawCaption(caption, 1, out);
    return out;
}

QImage ShowRenderer::renderPicture(const ShowLayer &layer, QImage &out) const
{
    const FrameEntry &entry = run.FrameList[std::size_t(layer.entry)];
    pictures.readAhead(entry.picture + 1);
    const ShowPicture shown = pictures.picture(entry.picture);
    const std::optional<MotionPath> path = resolveMotion(
        timeline.motionOf(layer.entry), shown.sourceSize, out.size(), entry.picture);
    if (!path)
        return drawStillFrame(shown.picture, run.PixelBits, run.StretchFrames, run.Proportions,
                              out);
    const QRectF area = rectangleAt(*path, layer.frame, entry.count);
    const double sx = shown.shrink.width(), sy = shown.shrink.height();
    imaging::sampleRectangle(
        shown.picture, QRectF(area.x() / sx, area.y() / sy, area.width() / sx, area.height() / sy),
        out, {});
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
    QImage &out = buffer(buffers.frame);
    if (!moment.next)
        return renderLayer(moment.current, out);
    // The current picture is drawn into the frame and the transition drawn over it there, so a
    // thread holds one picture fewer.
    QImage current = renderLayer(moment.current, out);
    const bool inFrame = current.constBits() == out.constBits();
    if (inFrame)
        current = QImage(); // so that drawing into `out` does not copy it
    const QImage next = renderLayer(*moment.next, buffer(buffers.next));
    drawTransition(moment.kind, moment.step, moment.steps, inFrame ? out : current, next, out);
    return out;
}

} // namespace compose
