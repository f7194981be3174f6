#pragma once

#include "media/containers.h"
#include "media/fitted_sound.h"
#include "media/x264_memory.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace compose {

// What a run writes beyond the AVI defaults: the container, its codecs, and how the sound
// list fits the video.
struct MediaChoice
{
    media::Container container = media::Container::Avi;
    std::string videoCodec; // empty: the container's default
    std::optional<int> crf;
    std::string preset;
    int keyFrameEvery = 0;
    int quality = 75;
    std::string audioCodec; // empty: the container's default
    int audioBitRate = 0; // bits per second; 0: the codec's default
    std::optional<media::SoundEnd> soundEnd; // unset: Keep for AVI, Cut for the others
    double fadeInSeconds = 0;
    double fadeOutSeconds = 0;
    media::EncoderMemory encoderMemory = media::EncoderMemory::Normal; // of H.264

    media::SoundEnd soundEndOrDefault() const
    {
        return soundEnd.value_or(container == media::Container::Avi ? media::SoundEnd::Keep
                                                                    : media::SoundEnd::Cut);
    }
};

} // namespace compose
