#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace imaging {

// An animated GIF that loops for ever. Colours are chosen by libimagequant from the frames'
// own colours, with error diffusion. A pixel whose colour has not changed since it was last
// drawn is not drawn again (transparent in the frame, which keeps what is shown), so still
// areas neither shimmer nor cost bytes; each frame covers only the box of its changes, and
// a frame that changes nothing lengthens the one before.
struct AnimatedGifOptions
{
    // One palette per frame, or one for the whole animation.
    bool sharedPalette = false;
    // With a target, colours and the change tolerance are lowered until the file fits,
    // in at most three encodings, landing within 5 % below the target where it can.
    long long maxBytes = 0;
};

// Frames all of one size, each shown for its duration in seconds. Throws pictoreel::Error
// when the frames are unusable or the size target cannot be reached.
QByteArray encodeAnimatedGif(const std::vector<QImage> &frames,
                             const std::vector<double> &durations,
                             const AnimatedGifOptions &options);

} // namespace imaging
