#pragma once

#include "compose/composition.h"
#include "compose/show_pictures.h"
#include "compose/show_timeline.h"

#include <QImage>
#include <vector>

namespace compose {

// What the reader may leave out of picture `index`: a still one as a run's still frames
// allow; a moving one down to the size at which its most magnified frame still has a pixel
// of the picture for each of its own, since every frame samples it by area.
imaging::DecodeHint showDecodeHint(const CompositionRun &run, int index);

// Picture `index` of the run made ready for its frames: a moving picture is turned to 24 bits
// and, when every frame shrinks it by 1.5 or more, shrunk once by the least of those factors,
// so that each frame samples far fewer pixels. The picture may have been decoded smaller than
// its full size, which its motion is given in.
ShowPicture prepareShowPicture(const CompositionRun &run, int index, SourcePicture picture);

// Picture `index` read as showDecodeHint allows and prepared.
ShowPicture readShowPicture(const CompositionRun &run, int index);

// Draws any frame of a show from its number alone: a picture still or moving, or two of them
// blending during a transition. The window's preview and the video writer both draw with it.
// render() may run on several threads at once, each with its own frame pictures.
class ShowRenderer
{
public:
    // `gains` has each entry's deflicker gain, or is empty when the show does not deflicker.
    ShowRenderer(const CompositionRun &run, const ShowTimeline &timeline, ShowPictures &pictures,
                 std::vector<double> gains = {});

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
    const std::vector<double> gains;
};

} // namespace compose
