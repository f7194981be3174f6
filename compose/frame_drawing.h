#pragma once

#include "compose/avi_settings.h"

#include "imaging/decode_hint.h"

#include <QImage>

namespace compose {

// Draws one frame onto the frame picture (Format_BGR888), repainting all of it. Stretched:
// with No the frame fills the whole picture, its aspect ratio ignored; any other mode places
// it keeping its proportions (see drawKeepingProportions). Not stretched: the picture is
// filled with the colour of the frame's top-left pixel and the frame drawn unscaled at the
// top-left corner, so a larger frame is cut at the right and bottom.
// `fullSize` is the picture's size at full scale (it may have been decoded smaller): modes
// that keep proportions place it by that size.
void drawFrame(const QImage &frame, QSize fullSize, QImage &framePicture, bool stretchFrames,
               KeepProportions proportions);

// What the reader may leave out for drawing a run's pictures: DCT scaling only where the
// picture is averaged down anyway, at 24 bits (other depths are converted at full size),
// never for stretch or top-left, which take exact pixels.
imaging::DecodeHint decodeHintFor(QSize frame, bool stretchFrames, KeepProportions proportions,
                                  int pixelBits);

// A picture as the still frame of a run: converted to the run's depth, then drawn onto the
// frame picture as above, placed by `fullSize` (its size at full scale: it may have been
// decoded smaller). A 24-bit picture of the frame size would be drawn pixel for pixel,
// stretched or not, so it is given back itself; otherwise the frame picture is.
QImage drawStillFrame(const QImage &picture, QSize fullSize, int pixelBits, bool stretchFrames,
                      KeepProportions proportions, QImage &framePicture);
QImage drawStillFrame(const QImage &picture, int pixelBits, bool stretchFrames,
                      KeepProportions proportions, QImage &framePicture);

} // namespace compose
