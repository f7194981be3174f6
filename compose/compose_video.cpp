#include "compose/composition.h"

#include "compose/run_checks.h"
#include "compose/show_pipeline.h"
#include "compose/sound_plan.h"
#include "compose/stream_timing.h"

#include <QDir>
#include <QTemporaryFile>

namespace compose {

std::vector<std::string> ComposeVideo(const CompositionRun &run, ComposeHost &host)
{
    if (run.media.container != media::Container::Avi)
        return ComposeMedia(run, host);
    if (isAnimatedGifName(run.OutputFileName))
        return ComposeGif(run, host);
    if (run.FrameList.empty() || !aviSoundNeedsDecoding(run)) {
        ComposeAvi(run, host);
        return {};
    }
    // Anything but a single WAV file kept as it is becomes a 16-bit PCM WAV file first, which
    // the AVI takes as it takes any WAV file.
    checkRunSettings(run);
    const double seconds = videoFrameCount(run) * double(streamScale(run.FramesPerSecond)) / 1000.0;
    std::optional<SoundPlan> plan = planSound(run, seconds);
    QTemporaryFile wave(QDir::temp().filePath(QStringLiteral("pictoreel-sound-XXXXXX.wav")));
    if (!wave.open())
        throw pictoreel::Error("Unable to make a temporary file for the sound in "
                               + QDir::tempPath().toStdString());
    wave.close();
    writeWave(*plan, wave.fileName());
    CompositionRun decoded = run;
    decoded.WaveFileName = wave.fileName();
    decoded.SoundFiles.clear();
    ComposeAvi(decoded, host);
    return plan->notes;
}

} // namespace compose
