#pragma once

#include "compose/composition.h"
#include "compose/show_pictures.h"
#include "compose/show_timeline.h"

#include <QImage>

namespace compose {

// Picture `index` of the run made ready for its frames: a moving picture is turned to 24 bits
// and, when every frame shrinks it by 1.5 or more, shrunk once by the least of those factors,
// so that each frame samples far fewer pixels.
ShowPicture prepareShowPicture(const CompositionRun &run, int index, QImage picture);

// Draws any frame of a show from its number alone: a picture still or moving, or two of them
// blending during a transition. The window's preview and the video writer both draw with it.
// render() may run on several threads at once, each with its own frame pictures.
class ShowRenderer
{
public:
    ShowRenderer(const CompositionRun &run, const ShowTimeline &timeline, ShowPictures &pictures);

    // One thread's frame pictures, made at the frame size on first use.
    struct Buffers
    {
        QImage frame;
        QImage next; // the next picture of a transition
    };

    // The frame at 24 bits and the frame size: one of the buffers, or for a picture drawn
    // pixel for pixel, that picture itself. Throws pictoreel::Error when a picture cannot be
    // read or drawn.
    QImage render(int frame, Buffers &buffers) const;

private:
    QImage renderLayer(const ShowLayer &layer, QImage &out) const;
    QImage renderPicture(const ShowLayer &layer, QImage &out) const;
    QImage &buffer(QImage &picture) const;

    const CompositionRun &run;
    const ShowTimeline &timeline;
    ShowPictures &pictures;
};

} // namespace compose
