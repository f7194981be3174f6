/*
 * Feeds the planned sound to the device in small blocks and reads the time back from it. A start
 * fills a queue of six blocks; each block the device finishes returns as an event, which frees it
 * and queues the next, until the plan's sound runs out. The frames played give the position, and
 * compared with the frames written they tell the end.
 */
#include "app/preview_sound.h"

#include "player/wave_block.h"
#include "player/wave_out.h"
#include "vfw/avifile.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> pcm16Format(const media::SoundLayout &layout)
{
    vfw::WAVEFORMATEX format;
    format.wFormatTag = vfw::WAVE_FORMAT_PCM;
    format.nChannels = std::uint16_t(layout.channels);
    format.nSamplesPerSec = std::uint32_t(layout.sampleRate);
    // Two bytes per sample and channel: stereo at 44100 Hz has blocks of 4 bytes and 176400 bytes
    // a second.
    format.nBlockAlign = std::uint16_t(layout.channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.wBitsPerSample = 16;
    std::vector<std::uint8_t> bytes(sizeof format);
    std::memcpy(bytes.data(), &format, sizeof format);
    return bytes;
}

} // namespace

std::unique_ptr<PreviewSound> PreviewSound::start(const compose::CompositionRun &run,
                                                  double videoSeconds, double fromSeconds)
{
    // The device takes mono and stereo as they are; swresample folds more channels down.
    std::optional<compose::SoundPlan> plan = compose::planSound(run, videoSeconds, 2);
    if (!plan)
        return nullptr;
    std::unique_ptr<PreviewSound> sound(new PreviewSound(std::move(*plan), fromSeconds));
    sound->device = WaveOut::open(pcm16Format(sound->plan.audio.layout), sound.get());
    if (!sound->device)
        return nullptr;
    // Held while the queue fills, so playing begins with the blocks already waiting instead of
    // racing the code that reads them.
    sound->device->pause();
    for (int i = 0; i < queuedBlocks; ++i)
        sound->queueBlock();
    sound->device->restart();
    return sound;
}

PreviewSound::PreviewSound(compose::SoundPlan soundPlan, double from)
    : plan(std::move(soundPlan))
    , fromSeconds(from)
{
    // The fitted sound is read from its start, so the part before the preview's is passed over.
    const int channels = plan.audio.layout.channels;
    // From 1.5 s at 48000 Hz, 72000 frames are passed over: with full reads, 35 of 2048 and a last
    // one of 320.
    std::int64_t skip = std::llround(from * plan.audio.layout.sampleRate);
    std::vector<float> scratch(std::size_t(blockFrames) * std::size_t(channels));
    while (skip > 0) {
        const int got
            = plan.fitted->read(scratch.data(), int(std::min<std::int64_t>(skip, blockFrames)));
        // The preview starts past the end of the sound. Nothing will be queued, and finished() is
        // true from the outset.
        if (got == 0) {
            drained = true;
            break;
        }
        skip -= got;
    }
}

PreviewSound::~PreviewSound()
{
    // The device was given this object as the receiver of its events, so it is reset while the
    // object is still whole.
    if (device)
        device->reset();
}

void PreviewSound::queueBlock()
{
    if (drained)
        return;
    const int channels = plan.audio.layout.channels;
    std::vector<float> samples(std::size_t(blockFrames) * std::size_t(channels));
    const int got = plan.fitted->read(samples.data(), blockFrames);
    if (got == 0) {
        drained = true;
        return;
    }
    const std::size_t count = std::size_t(got) * std::size_t(channels);
    // Sized by what was really read, so a short last block carries no padding: 2048 stereo frames
    // make 4096 samples, or 8192 bytes.
    auto block = std::make_unique<WaveBlock>(std::uint32_t(count * 2));
    compose::toPcm16(samples.data(), count, reinterpret_cast<std::int16_t *>(block->data.data()));
    device->prepare(block->header);
    // Only frames the device accepted are counted; otherwise finished() would wait for frames that
    // are never played.
    if (device->write(block))
        writtenFrames += got;
    else
        device->unprepare(block->header);
}

bool PreviewSound::event(QEvent *event)
{
    if (event->type() != WaveDoneEvent::EventType)
        return QObject::event(event);
    // The block now belongs to this function and is freed on return, so its header has to be
    // unprepared before that.
    std::unique_ptr<WaveBlock> block = static_cast<WaveDoneEvent *>(event)->takeBlock();
    if (device)
        device->unprepare(block->header);
    queueBlock();
    return true;
}

void PreviewSound::pause()
{
    // The device is there without a check because start() hands out no object that lacks one.
    device->pause();
}

void PreviewSound::resume()
{
    device->restart();
}

double PreviewSound::position() const
{
    // Started at 10 s, 96000 frames played at 48000 Hz give 12 s.
    return fromSeconds + double(device->playedFrames()) / plan.audio.layout.sampleRate;
}

bool PreviewSound::finished() const
{
    // Both conditions are needed: once the source is drained, queued blocks are still sounding,
    // and before that, a device that has caught up is merely waiting for more.
    return drained && device->playedFrames() >= writtenFrames;
}
