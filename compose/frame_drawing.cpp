/*
 * Places pictures on a run's frame surface and decides when a picture may be decoded smaller.
 * drawStillFrame converts to the run's depth first, then either returns that picture or passes it
 * to drawFrame. decodeHintFor must agree with the placement drawFrame chooses, so both depend on
 * the stretch flag and the proportions mode.
 */
#include "compose/frame_drawing.h"

#include "compose/placement.h"
#include "imaging/depth.h"
#include "imaging/stretch.h"

#include <QColor>

namespace compose {

void drawFrame(const QImage &frame, QSize fullSize, QImage &framePicture, bool stretchFrames,
               KeepProportions proportions)
{
    if (!stretchFrames && !frame.isNull()) {
        framePicture.fill(QColor::fromRgb(frame.pixel(0, 0)));
        // A rectangle of the frame's own size maps every pixel onto itself.
        imaging::stretchDraw(frame, framePicture, 0, 0, frame.width(), frame.height());
        return;
    }
    if (proportions != KeepProportions::No && !frame.isNull()) {
        drawKeepingProportions(frame, fullSize, framePicture, proportions);
        return;
    }
    imaging::stretchDraw(frame, framePicture, 0, 0, framePicture.width(), framePicture.height());
}

imaging::DecodeHint decodeHintFor(QSize frame, bool stretchFrames, KeepProportions proportions,
                                  int pixelBits)
{
    // An empty hint asks for no reduction.
    if (!stretchFrames || proportions == KeepProportions::No || pixelBits != 24)
        return {};
    return {[frame, proportions](QSize fullSize) {
        return keptProportionsRect(fullSize, frame, proportions).size();
    }};
}

QImage drawStillFrame(const QImage &picture, QSize fullSize, int pixelBits, bool stretchFrames,
                      KeepProportions proportions, QImage &framePicture)
{
    const QImage frame = imaging::convertToDepth(picture, pixelBits);
    // framePicture is left untouched here, so a caller must use the returned image and not assume
    // that the surface was drawn.
    if (frame.format() == QImage::Format_BGR888 && frame.size() == framePicture.size())
        return frame;
    drawFrame(frame, fullSize, framePicture, stretchFrames, proportions);
    return framePicture;
}

QImage drawStillFrame(const QImage &picture, int pixelBits, bool stretchFrames,
                      KeepProportions proportions, QImage &framePicture)
{
    // Takes the picture's own size as its full size, so a picture decoded smaller needs the other
    // overload.
    return drawStillFrame(picture, picture.size(), pixelBits, stretchFrames, proportions,
                          framePicture);
}

} // namespace compose
