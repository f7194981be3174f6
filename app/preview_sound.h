#pragma once

#include "compose/composition.h"
#include "compose/sound_plan.h"

#include <QObject>
#include <cstdint>
#include <memory>

class WaveOut;

// The show's sound beside the preview: the sound track the video would get (its files, end
// rule and fades), played from where the preview starts as 16-bit PCM on the sound device.
// What the device has played is the preview's clock, so the pictures follow the sound.
class PreviewSound : public QObject
{
public:
    // Nothing when the run is silent or no sound device takes the sound. Throws
    // pictoreel::Error naming a sound file that cannot be read.
    static std::unique_ptr<PreviewSound> start(const compose::CompositionRun &run,
                                               double videoSeconds, double fromSeconds);
    ~PreviewSound() override;

    void pause();
    void resume();
    // Where the sound stands, in seconds from the show's start.
    double position() const;
    // Every sample has been played: the clock has to go on without the sound.
    bool finished() const;

protected:
    bool event(QEvent *event) override;

private:
    PreviewSound(compose::SoundPlan plan, double fromSeconds);
    void queueBlock();

    static constexpr int queuedBlocks = 6;
    static constexpr int blockFrames = 2048;

    compose::SoundPlan plan;
    std::unique_ptr<WaveOut> device;
    double fromSeconds = 0;
    std::int64_t writtenFrames = 0;
    bool drained = false; // the sound has given its last sample
};
