/*
 * Decides how many frames each picture gets. Without sound matching the counts pass through
 * unchanged; otherwise the sound's length is converted to a frame total at the video's rate, and
 * shareFrames divides that total using the original counts.
 */
#include "compose/run_counts.h"

#include "compose/sound_track.h"
#include "compose/stream_timing.h"
#include "compose/timing.h"
#include "imaging/error.h"

namespace compose {

std::vector<std::int32_t> countsForRun(std::span<const std::int32_t> RepetitionCounts,
                                       const ProprietesAvi &settings)
{
    if (!settings.MatchSoundLength || settings.WaveFile.isEmpty())
        return {RepetitionCounts.begin(), RepetitionCounts.end()};
    // Checked before the sound is opened, so a bad rate is reported first.
    if (settings.FramesPerSecond < minimumFramesPerSecond
        || settings.FramesPerSecond > maximumFramesPerSecond)
        throw pictoreel::Error("The frame rate must be 1 to 1999 to match the sound's length");
    vfw::AVISTREAMINFO sound;
    const StreamHandle track = OpenSoundTrack(settings.WaveFile);
    if (vfw::AVIStreamInfo(track.get(), &sound, sizeof sound) != vfw::AVIERR_OK)
        throw pictoreel::Error("Unable to get the audio stream");
    // The sound lasts dwLength * dwScale / dwRate seconds: 88200 * 1 / 44100 is 2 seconds.
    const std::int64_t total = framesForSound(sound.dwLength, sound.dwScale, sound.dwRate,
                                              streamScale(settings.FramesPerSecond));
    return shareFrames(RepetitionCounts, total);
}

} // namespace compose
