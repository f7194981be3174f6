/*
 * Works out how many frames each picture gets, stretching or shrinking the given counts to a
 * sound's length when the settings ask for it. The length comes from one of two readers, a decoded
 * list of files or a single sound track. Either way it is turned into a total of frames, which is
 * then shared out over the counts.
 */
#include "compose/run_counts.h"

#include "compose/sound_plan.h"
#include "compose/sound_track.h"
#include "compose/stream_timing.h"
#include "compose/timing.h"
#include "imaging/error.h"
#include "media/sound_source.h"

#include <QFile>
#include <algorithm>

namespace compose {

std::vector<std::int32_t> countsForRun(std::span<const std::int32_t> RepetitionCounts,
                                       const ProprietesAvi &settings, bool exactFrameRate,
                                       std::span<const int> animationGroups)
{
    // Grouping needs exactly one group number per count; otherwise the plain sharing is used. The
    // `compose::` prefix is required because this lambda hides the function of the same name.
    const auto shareFrames = [&](std::span<const std::int32_t> counts, std::int64_t total) {
        return settings.GifOwnTiming && animationGroups.size() == counts.size()
            ? shareFramesByPictures(counts, animationGroups, total)
            : compose::shareFrames(counts, total);
    };
    // Frames of a sound `length` units of scale/rate seconds long.
    const auto framesFor = [&](std::uint32_t length, std::uint32_t scale, std::uint32_t rate) {
        // For an exact rate the sound's time is multiplied by the rate and measured in frames of
        // 1000 ms: 2 seconds at 30 frames per second become 60 seconds, so 60 frames. Otherwise
        // the stream's own frame duration is used.
        return exactFrameRate
            ? framesForSound(length, scale * std::uint32_t(settings.FramesPerSecond), rate, 1000)
            : framesForSound(length, scale, rate, streamScale(settings.FramesPerSecond));
    };
    if (!settings.MatchSoundLength || settings.WaveFile.isEmpty())
        return {RepetitionCounts.begin(), RepetitionCounts.end()};
    // Checked only once matching is certain, and before framesFor() uses the rate.
    if (settings.FramesPerSecond < minimumFramesPerSecond
        || settings.FramesPerSecond > maximumFramesPerSecond)
        throw pictoreel::Error("The frame rate must be 1 to 1999 to match the sound's length");
    // Several files, or one the AVI services do not take, must be decoded to learn their length.
    if (!settings.SoundFiles.isEmpty() || !aviServicesTake(settings.WaveFile)) {
        // The whole list, decoded at the first file's rate.
        std::vector<std::string> files {QFile::encodeName(settings.WaveFile).toStdString()};
        for (const QString &file : settings.SoundFiles)
            files.push_back(QFile::encodeName(file).toStdString());
        const media::SoundLayout layout = media::storedSoundLayout(files.front());
        const media::SoundSource list(files, layout);
        // The length counts samples, so the scale is 1 and the rate is the sample rate: 96000 at
        // 48000 Hz is 2 seconds. It is capped to fit the 32-bit parameter.
        return shareFrames(
            RepetitionCounts,
            framesFor(std::uint32_t(std::min<std::int64_t>(list.length(), UINT32_MAX)), 1,
                      std::uint32_t(layout.sampleRate)));
    }
    vfw::AVISTREAMINFO sound;
    const StreamHandle track = OpenSoundTrack(settings.WaveFile);
    if (vfw::AVIStreamInfo(track.get(), &sound, sizeof sound) != vfw::AVIERR_OK)
        throw pictoreel::Error("Unable to get the audio stream");
    return shareFrames(RepetitionCounts, framesFor(sound.dwLength, sound.dwScale, sound.dwRate));
}

} // namespace compose
