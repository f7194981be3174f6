#pragma once

#include <QSize>
#include <functional>

namespace imaging {

// What a picture reader may leave out when its caller draws the picture smaller.
struct DecodeHint
{
    // The size the picture will be drawn at, given its upright full size; a JPEG much
    // larger than that may then be decoded at 1/2, 1/4 or 1/8 scale, the smallest that still
    // covers it. Unset: every picture at full size.
    std::function<QSize(QSize fullSize)> drawnSize;
};

// The JPEG scale denominator (1, 2, 4 or 8) for a picture of `stored` pixels drawn at
// `drawn`: the largest whose ceil(stored / d) still covers drawn in both directions.
int jpegScaleDenominator(QSize stored, QSize drawn);

} // namespace imaging
