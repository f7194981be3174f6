#pragma once

#include "compose/composition.h"
#include "media/fitted_sound.h"
#include "media/video_muxer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace compose {

// The sound of a run: its files opened and read through, fitted to the video, and how it is
// encoded.
struct SoundPlan
{
    std::unique_ptr<media::SoundSource> source;
    std::unique_ptr<media::FittedSound> fitted;
    media::AudioSettings audio; // for the containers beyond AVI
    std::vector<std::string> notes;
};

// Nothing for a silent run. The rate and channels follow the first file, as far as the
// container's sound codec takes them (AAC and Opus: stereo at most; Opus: 48 kHz) and
// `mostChannels` allows (a sound device may take fewer than a file). Throws
// pictoreel::Error naming the file or the setting that cannot be used.
std::optional<SoundPlan> planSound(const CompositionRun &run, double videoSeconds,
                                   int mostChannels = 8);

// Float samples (-1 to 1) to 16-bit PCM, clipped.
void toPcm16(const float *samples, std::size_t count, std::int16_t *pcm);

// Whether the AVI sound must be decoded: several files, a fade, a cut or loop, or a file
// that only libavformat reads (MP3, FLAC, ...). Otherwise the single file goes to the AVI
// services, which copy a WAV file's stream unchanged.
bool aviSoundNeedsDecoding(const CompositionRun &run);

// What the AVI services open themselves (a missing file too, for their message); anything
// else that libavformat reads as sound is decoded first.
bool aviServicesTake(const QString &path);

// Writes the plan's samples as a 16-bit PCM WAV file.
void writeWave(SoundPlan &plan, const QString &path);

} // namespace compose
