#pragma once

#include "player/wave_block.h"

#include <cstdint>
#include <memory>
#include <string>

class QObject;
class WaveOut;

namespace vfw {
class AviStream;
}

// Plays a range of samples of an AVI audio stream. Samples are read in blocks of whole
// samples (the larger of the sample size and 2048 bytes), eight kept queued on the device;
// each block the device finishes comes back through BufferDone, which queues the next one.
class TAudioPlay
{
public:
    static constexpr int QueuedBlocks = 8;
    static constexpr std::int32_t MinimumBlockSize = 2048;

    TAudioPlay();
    ~TAudioPlay();

    TAudioPlay(const TAudioPlay &) = delete;
    TAudioPlay &operator=(const TAudioPlay &) = delete;

    // Plays samples start .. end - 1 of the stream, which is borrowed, not released here; a
    // negative start or end stands for the stream's start or end. `window` receives the
    // finished blocks as WaveDoneEvent. False when no sound started.
    bool Play(QObject *window, vfw::AviStream *stream, std::int32_t start, std::int32_t end);
    void Stop();
    // A block the device has finished, from this device or one closed since.
    void BufferDone(std::unique_ptr<WaveBlock> block);

    bool Playing() const { return FPlaying; }
    // The last Play found the sound playable but could open no sound device.
    bool NoDevice() const { return FNoDevice; }
    // Why the decoder of the last Play's sound refused it, in FFmpeg's words; empty when none
    // refused.
    const std::string &SoundRefusal() const { return FSoundRefusal; }
    std::int32_t BlockSize() const { return FBlockSize; }
    std::int32_t NextSample() const { return FNextSample; }
    // Milliseconds of sound the open device has played since the last Play; 0 without one.
    std::int64_t PlayedMilliseconds() const;

private:
    bool OpenDevice(QObject *window, vfw::AviStream *stream);
    bool QueueBuffer();

    std::int32_t FBlockSize = 0;
    vfw::AviStream *FStream = nullptr;
    std::int32_t FSampleSize = 0;
    std::int32_t FEndSample = 0;
    bool FPlaying = false;
    bool FNoDevice = false;
    std::string FSoundRefusal;
    std::unique_ptr<WaveOut> FDevice;
    std::int32_t FNextSample = 0;
};
