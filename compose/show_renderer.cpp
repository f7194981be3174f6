/*
 * Gets the pictures of a show ready and draws a frame of it from the frame's number. The timeline
 * turns the number into one layer or two; each layer's prepared picture is drawn still or sampled
 * along its motion path, then takes its gain and caption, and a transition blends two such layers.
 * Motion paths are worked out in pixels of the full-size picture, both when preparing and when
 * drawing, so a picture held smaller carries the factors that map those coordinates onto it. The
 * renderer keeps only references and constant gains; what a frame is drawn into belongs to the
 * caller.
 */
#include "compose/show_renderer.h"

#include "compose/deflicker.h"
#include "compose/frame_drawing.h"
#include "compose/transition_drawing.h"
#include "imaging/error.h"
#include "imaging/rect_sampler.h"

#include <cmath>

namespace compose {

namespace {

// An index past the end of the run's list gets a show with default settings; a negative one
// becomes huge in the cast and gets the same.
const PictureShow &showOf(const CompositionRun &run, int index)
{
    static const PictureShow still;
    return std::size_t(index) < run.Show.size() ? run.Show[std::size_t(index)] : still;
}

// Shrinking once by less than this saves too little to be worth a second filtering.
constexpr double leastShrink = 1.5;

// Source pixels per frame pixel, along each axis, on the path's most magnified frame: the size
// changes geometrically, so that is at one end.
QSizeF leastShrinkOf(const MotionPath &path, QSize frame)
{
    // A path from 4000 to 2000 pixels wide, in a frame 1000 wide, gives 2. Below 1 the picture is
    // enlarged.
    return {std::min(path.from.width(), path.to.width()) / frame.width(),
            std::min(path.from.height(), path.to.height()) / frame.height()};
}

} // namespace

imaging::DecodeHint showDecodeHint(const CompositionRun &run, int index)
{
    const QSize frame(run.FrameWidth, run.FrameHeight);
    const PictureMotion &motion = showOf(run, index).motion;
    if (motion.kind == MotionKind::None)
        return decodeHintFor(frame, run.StretchFrames, run.Proportions, run.PixelBits);
    // The motion is captured by value, so the hint does not refer back into the run.
    return {[motion, frame, index](QSize fullSize) {
        const std::optional<MotionPath> path = resolveMotion(motion, fullSize, frame, index);
        if (!path)
            return fullSize;
        const QSizeF shrink = leastShrinkOf(*path, frame);
        // A picture 6000 wide with a least shrink of 3 is wanted at 2000. An enlarging path asks
        // for more than the full size, and the limit keeps such a result within an int.
        return QSize(int(std::min(std::ceil(fullSize.width() / shrink.width()), 1e9)),
                     int(std::min(std::ceil(fullSize.height() / shrink.height()), 1e9)));
    }};
}

ShowPicture prepareShowPicture(const CompositionRun &run, int index, SourcePicture source)
{
    const QSize frame(run.FrameWidth, run.FrameHeight);
    const QSize full = source.fullSize;
    const QImage &picture = source.picture;
    // A picture 6000 wide that was decoded at 3000 starts with a shrink of 2.
    ShowPicture prepared {picture,
                          full,
                          {double(full.width()) / std::max(picture.width(), 1),
                           double(full.height()) / std::max(picture.height(), 1)}};
    const std::optional<MotionPath> path
        = resolveMotion(showOf(run, index).motion, full, frame, index);
    // A still picture keeps the format and size it was read with.
    if (!path)
        return prepared;
    if (picture.format() != QImage::Format_BGR888)
        prepared.picture = picture.convertToFormat(QImage::Format_BGR888);
    const QSizeF shrink = leastShrinkOf(*path, frame);
    // What counts is the shrinking left after decoding: a least shrink of 3 on a picture decoded
    // at half size leaves 1.5, which is still done, while 2.8 leaves 1.4, which is not. One axis
    // below the limit is enough to skip it.
    if (std::min(shrink.width() / prepared.shrink.width(),
                 shrink.height() / prepared.shrink.height())
        < leastShrink)
        return prepared;
    // Rounding up keeps at least one source pixel per frame pixel on the most magnified frame.
    QImage shrunk(int(std::ceil(full.width() / shrink.width())),
                  int(std::ceil(full.height() / shrink.height())), QImage::Format_BGR888);
    if (shrunk.isNull())
        throw pictoreel::Error("Out of memory");
    imaging::sampleRectangle(prepared.picture, QRectF(QPointF(0, 0), QSizeF(picture.size())),
                             shrunk, {});
    // Taken from the rounded size, not from the wanted shrink, so that coordinates land exactly:
    // 1000 pixels shrunk by 3 become 334, a factor of about 2.994.
    prepared.shrink
        = {double(full.width()) / shrunk.width(), double(full.height()) / shrunk.height()};
    prepared.picture = shrunk;
    return prepared;
}

ShowPicture readShowPicture(const CompositionRun &run, int index)
{
    return prepareShowPicture(run, index,
                              run.pictures->pictureToDraw(index, showDecodeHint(run, index)));
}

ShowRenderer::ShowRenderer(const CompositionRun &run, const ShowTimeline &timeline,
                           ShowPictures &pictures, std::vector<double> gains)
    : run(run)
    , timeline(timeline)
    , pictures(pictures)
    , gains(std::move(gains))
{ }

QImage ShowRenderer::renderLayer(const ShowLayer &layer, QImage &out) const
{
    const PictureCaption &caption
        = showOf(run, run.FrameList[std::size_t(layer.entry)].picture).caption;
    const double gain = gains.empty() ? 1.0 : gains[std::size_t(layer.entry)];
    if (caption.text.isEmpty() && gain == 1.0)
        return renderPicture(layer, out);
    // The caption goes on after sampling, so it stays put while the picture moves, and
    // after the gain, so that it keeps its colour.
    QImage drawn = renderPicture(layer, out);
    // Different pixels mean that the stored picture itself came back. It is copied first, or the
    // gain and caption would be drawn into a picture that other frames use too.
    if (drawn.constBits() != out.constBits())
        out = drawn.copy();
    drawn = QImage(); // so that the buffer is changed in place
    applyGain(out, gain);
    if (!caption.text.isEmpty())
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
        return drawStillFrame(shown.picture, shown.sourceSize, run.PixelBits, run.StretchFrames,
                              run.Proportions, out);
    // The rectangle is in full-size pixels, so it is divided by the picture's shrink: 1200 wide at
    // a shrink of 2 covers 600 pixels of the prepared picture.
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
    // A picture drawn pixel for pixel comes back as itself and leaves the frame buffer unused; the
    // transition must then read it from there.
    const bool inFrame = current.constBits() == out.constBits();
    if (inFrame)
        current = QImage(); // so that drawing into `out` does not copy it
    // The incoming layer needs a buffer of its own, since the frame may already hold the outgoing
    // one.
    const QImage next = renderLayer(*moment.next, buffer(buffers.next));
    drawTransition(moment.kind, moment.step, moment.steps, inFrame ? out : current, next, out);
    return out;
}

} // namespace compose
