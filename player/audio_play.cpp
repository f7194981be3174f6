/*
 * Feeds a range of an AVI stream to a sound device in blocks, driven by the device's own pace.
 * Play resolves the range, opens a device for the stream's format and fills the queue. After that
 * no loop runs here: each finished block must be handed to BufferDone, which reads the samples at
 * FNextSample into a new block until FEndSample is reached. FPlaying decides whether a returning
 * block is replaced.
 */
#include "player/audio_play.h"

#include "player/wave_out.h"
#include "vfw/avifile.h"

#include <algorithm>
#include <vector>

TAudioPlay::TAudioPlay() = default;

TAudioPlay::~TAudioPlay()
{
    Stop();
}

bool TAudioPlay::Play(QObject *window, vfw::AviStream *stream, std::int32_t start, std::int32_t end)
{
    if (FPlaying)
        Stop();
    FNoDevice = false;
    FSoundRefusal.clear();
    if (start < 0)
        start = std::int32_t(vfw::AVIStreamStart(stream));
    if (end < 0)
        end = std::int32_t(vfw::AVIStreamStart(stream) + vfw::AVIStreamLength(stream));
    if (end <= start)
        return false;
    if (!OpenDevice(window, stream))
        return false;
    // Held while the queue fills, so sound starts with the blocks already waiting.
    FDevice->pause();
    FNextSample = start;
    FEndSample = end;
    FPlaying = true;
    for (int i = 0; i < QueuedBlocks; ++i)
        QueueBuffer();
    FDevice->restart();
    return true;
}

bool TAudioPlay::OpenDevice(QObject *window, vfw::AviStream *stream)
{
    // Kept for the reads made on every BufferDone, so the stream must outlive the playback.
    FStream = stream;
    vfw::AVISTREAMINFO info;
    if (vfw::AVIStreamInfo(stream, &info, sizeof info) != vfw::AVIERR_OK)
        return false;
    FSampleSize = std::int32_t(info.dwSampleSize);
    if (FSampleSize <= 0)
        return false; // samples vary in size
    FBlockSize = std::max(FSampleSize, MinimumBlockSize);

    // The first call only asks for the format's size, the second fills a buffer of that size.
    long formatSize = 0;
    if (vfw::AVIStreamReadFormat(stream, 0, nullptr, &formatSize) != vfw::AVIERR_OK
        || formatSize <= 0)
        return false;
    std::vector<std::uint8_t> format(std::size_t(formatSize), 0);
    if (vfw::AVIStreamReadFormat(stream, 0, format.data(), &formatSize) != vfw::AVIERR_OK)
        return false;
    auto failure = WaveOut::Failure::Format;
    FDevice = WaveOut::open(format, window, &failure, &FSoundRefusal);
    FNoDevice = !FDevice && failure == WaveOut::Failure::NoDevice;
    return FDevice != nullptr;
}

bool TAudioPlay::QueueBuffer()
{
    auto block = std::make_unique<WaveBlock>(std::uint32_t(FBlockSize));
    block->header.dwUser = this;
    FDevice->prepare(block->header);

    // Whole samples only: with 4-byte samples a 2048-byte block takes 512, so a range of 1200 goes
    // out as 512, 512 and 176, and later calls get a count of 0.
    const std::int32_t count = std::min(FEndSample - FNextSample, FBlockSize / FSampleSize);
    if (count > 0) {
        long bytesRead = 0;
        long samplesRead = 0;
        const vfw::HRESULT result
            = vfw::AVIStreamRead(FStream, FNextSample, count, block->header.lpData, FBlockSize,
                                 &bytesRead, &samplesRead);
        if (result == vfw::AVIERR_OK && samplesRead == count) {
            block->header.dwBufferLength = std::uint32_t(bytesRead);
            // Advances only after a full read; after a short one the next finished block tries the
            // same samples again.
            FNextSample += count;
            FDevice->write(block);
        }
    }
    // A block that was not queued (nothing left, or a short read) is released here.
    if (block)
        FDevice->unprepare(block->header);
    FPlaying = true;
    return true;
}

void TAudioPlay::BufferDone(std::unique_ptr<WaveBlock> block)
{
    // A block of a device closed since goes to no device.
    if (FDevice)
        FDevice->unprepare(block->header);
    block.reset();
    if (FPlaying)
        QueueBuffer();
}

void TAudioPlay::Stop()
{
    if (!FDevice)
        return;
    // Cleared before the reset, so blocks that come back because of it are released and not
    // refilled.
    FPlaying = false;
    FDevice->reset();
    FDevice.reset();
}

std::int64_t TAudioPlay::PlayedMilliseconds() const
{
    if (!FDevice || FDevice->sampleRate() <= 0)
        return 0;
    // Multiplied before dividing to keep parts of a second: 22050 frames at a rate of 44100 give
    // 500.
    return FDevice->playedFrames() * 1000 / FDevice->sampleRate();
}
