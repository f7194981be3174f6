#pragma once

#include "imaging/random.h"

#include <QImage>

namespace fx {

// The pictures of one opening of the effects dialog, made once from the incoming picture.
// Every render starts afresh from them, so effects never accumulate; the command line
// renders through the same class to get exactly what the dialog shows.
class EffectRender
{
public:
    explicit EffectRender(const QImage &incoming);

    // Runs entry `index` of the effect table with slider position s and extra bar
    // position e and returns the picture it wrote (24-bit). Noise is drawn from random.
    // Throws pictoreel::Error.
    QImage render(int index, int s, int e,
                  imaging::RandomGenerator &random = imaging::processRandom());

    const QImage &base() const { return base_; }

private:
    QImage source_;
    QImage map_;
    QImage base_;
    QImage working_;
    QImage target_;
};

// A 24-bit (Format_BGR888) copy of any picture.
QImage toEffectPicture(const QImage &picture);

} // namespace fx
