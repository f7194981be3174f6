#pragma once

#include "compose/show.h"

#include <QImage>

namespace compose {

// Draws overlap frame `step` (j, from 0) of a transition lasting `steps` (D) frames from
// `current` to `next` onto `out`; all three Format_BGR888 of one size. With a = (j + 1) / (D + 1):
// a crossfade weighs the next picture by a; a fade through black or white fades the current
// picture to the colour over the first half of the overlap and the next one out of it over the
// second; a wipe shows the next picture on the side its edge has passed, round(a W) columns
// (or round(a H) rows) of it; a slide moves both pictures by that much, the next one entering
// from the far side. Blends are rounded to the nearest grey level; round() is to even on halves.
// `out` may be `current` itself (the same object, not a copy sharing its pixels), to draw in place.
void drawTransition(TransitionKind kind, int step, int steps, const QImage &current,
                    const QImage &next, QImage &out);

} // namespace compose
