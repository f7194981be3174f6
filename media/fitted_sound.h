#pragma once

#include "media/sound_source.h"

#include <cstdint>

namespace media {

// How the sound meets the end of the video: Keep plays the list once whatever the video's
// length, Cut stops it at the video's end, Loop repeats the list until then.
enum class SoundEnd { Keep, Cut, Loop };

// The samples that go into the file: the list as the end rule says, faded in at the start and
// out so that the fade ends on the last sample written.
class FittedSound
{
public:
    // Lengths in sample frames at the source's rate.
    FittedSound(SoundSource &source, std::int64_t videoLength, SoundEnd end,
                std::int64_t fadeInLength, std::int64_t fadeOutLength);

    std::int64_t length() const { return total; }
    // Up to `frames` sample frames; fewer only at the end.
    int read(float *out, int frames);

private:
    float gainAt(std::int64_t position) const;

    SoundSource &source;
    std::int64_t total;
    std::int64_t fadeIn;
    std::int64_t fadeOut;
    bool loop;
    std::int64_t position = 0;
};

} // namespace media
