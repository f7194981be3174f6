#pragma once

#include "compose/avi_settings.h"

#include <QImage>
#include <QRect>

namespace compose {

// Where a picture goes in the frame when it keeps its proportions. Bars: scaled by
// s = min(W / w, H / h) to round(w s) x round(h s) (halves to even, at least 1 pixel) at
// ((W - sw) div 2, (H - sh) div 2), div truncating; BlurredBars the same; Crop: scaled by
// max(W / w, H / h) and centred the same way, so the rectangle reaches outside the frame.
// No fills the frame. Computed on whole numbers, so a ratio that is a half stays a half.
QRect keptProportionsRect(QSize picture, QSize frame, KeepProportions mode);

// Draws the picture onto the whole frame (Format_BGR888) as the mode places it, scaled by
// averaging the pixels each frame pixel covers: Bars on black, BlurredBars on a blurred,
// darkened copy of the picture covering the frame, Crop showing the middle. Throws
// pictoreel::Error when the picture cannot be scaled. A picture decoded smaller than its
// full size is placed by `fullSize` and scaled from the pixels it has.
void drawKeepingProportions(const QImage &picture, QImage &frame, KeepProportions mode);
void drawKeepingProportions(const QImage &picture, QSize fullSize, QImage &frame,
                            KeepProportions mode);

} // namespace compose
