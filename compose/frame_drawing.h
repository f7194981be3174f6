#pragma once

#include "compose/avi_settings.h"

#include <QImage>

namespace compose {

// Draws one frame onto the frame picture (Format_BGR888), repainting all of it. Stretched:
// with No the frame fills the whole picture, its aspect ratio ignored; any other mode places
// it keeping its proportions (see drawKeepingProportions). Not stretched: the picture is
// filled with the colour of the frame's top-left pixel and the frame drawn unscaled at the
// top-left corner, so a larger frame is cut at the right and bottom.
void drawFrame(const QImage &frame, QImage &framePicture, bool stretchFrames,
               KeepProportions proportions);

// A picture as the still frame of a run: converted to the run's depth, then drawn onto the
// frame picture as above. A 24-bit picture of the frame size would be drawn pixel for pixel,
// stretched or not, so it is given back itself; otherwise the frame picture is.
QImage drawStillFrame(const QImage &picture, int pixelBits, bool stretchFrames,
                      KeepProportions proportions, QImage &framePicture);

} // namespace compose
