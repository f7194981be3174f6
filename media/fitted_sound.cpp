/*
 * Trims, repeats and fades a SoundSource on its way to the file. The constructor settles the final
 * length from the end rule and rewinds the source; each read then pulls from the source, scales by
 * the fades and advances the position they are measured from.
 */
#include "media/fitted_sound.h"

#include <algorithm>

namespace media {
namespace {

std::int64_t fittedLength(std::int64_t sound, std::int64_t video, SoundEnd end)
{
    switch (end) {
    case SoundEnd::Cut:
        return std::min(sound, video);
    case SoundEnd::Loop:
        return video;
    case SoundEnd::Keep:
        break;
    }
    return sound;
}

} // namespace

// The fades are clamped to total, so it must stay declared before them: members initialise in
// declaration order.
FittedSound::FittedSound(SoundSource &source, std::int64_t videoLength, SoundEnd end,
                         std::int64_t fadeInLength, std::int64_t fadeOutLength)
    : source(source)
    , total(fittedLength(source.length(), videoLength, end))
    , fadeIn(std::min(fadeInLength, total))
    , fadeOut(std::min(fadeOutLength, total))
    , loop(end == SoundEnd::Loop)
{
    source.rewind();
}

float FittedSound::gainAt(std::int64_t at) const
{
    float gain = 1.0f;
    if (at < fadeIn)
        gain = float(at) / float(fadeIn);
    // The last sample written is silent.
    const std::int64_t left = total - 1 - at;
    // With total 100 and a fade-out of 10, past any fade-in, sample 89 is still full, 90 gets 0.9
    // and 99 gets 0; where the fades overlap the smaller gain wins.
    if (left < fadeOut)
        gain = std::min(gain, float(left) / float(fadeOut));
    return gain;
}

int FittedSound::read(float *out, int frames)
{
    const int channels = source.layout().channels;
    const int wanted = int(std::min<std::int64_t>(frames, total - position));
    int given = 0;
    while (given < wanted) {
        const int got
            = source.read(out + std::size_t(given) * std::size_t(channels), wanted - given);
        given += got;
        if (got == 0) {
            if (!loop)
                break;
            source.rewind();
        }
    }
    if (fadeIn > 0 || fadeOut > 0)
        for (int i = 0; i < given; ++i) {
            const float gain = gainAt(position + i);
            for (int c = 0; c < channels; ++c)
                out[std::size_t(i) * std::size_t(channels) + std::size_t(c)] *= gain;
        }
    position += given;
    return given;
}

} // namespace media
