#pragma once

#include "compose/show.h"
#include "media/fitted_sound.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace compose {

// How a stretched picture fills the frame: No stretches it to the frame whatever its shape;
// Bars shows it whole, scaled to fit, on black; BlurredBars the same over a blurred, darkened
// copy filling the frame; Crop fills the frame and shows the middle.
enum class KeepProportions { No, Bars, BlurredBars, Crop };

// The project settings that one composition run starts from; the window keeps one
// record from start to exit and the properties dialog edits a copy of it.
struct ProprietesAvi
{
    std::int32_t FramesPerSecond = 24;
    std::int32_t AviWidth = 0;
    std::int32_t AviHeight = 0;
    QString WaveFile;
    bool StretchToFrame = true;
    std::int32_t SameCount = 1;
    std::int32_t PixelBits = 24;
    bool AllSame = false; // "All Frames will appear the same number of times"
    KeepProportions Proportions = KeepProportions::No; // used while StretchToFrame is on
    bool GifOwnTiming = false; // "GIF frames keep their own timing", for GIFs added while on
    bool MatchSoundLength = false; // "Match the sound's length"

    // Motion and transitions of every picture that does not choose its own.
    MotionKind Motion = MotionKind::None; // a ready-made motion, never Rectangles
    double MotionStrength = defaultMotionStrength;
    TransitionKind Transition = TransitionKind::Cut;
    double TransitionSeconds = 1.0;
    // The sound list: files played after WaveFile, and how the whole fits the video.
    QStringList SoundFiles;
    std::optional<media::SoundEnd> SoundEnd; // unset: the container's default
    double FadeInSeconds = 0;
    double FadeOutSeconds = 0;

    // "Keep this frame size": adding pictures and opening the properties dialog leave
    // AviWidth and AviHeight as they are, instead of taking the preview's size.
    bool KeepFrameSize = false;

    // Photo sequences.
    double Deflicker = 0; // exposure evened out between frames: 0 off, up to 1 in full

    bool operator==(const ProprietesAvi &) const = default;
};

} // namespace compose
