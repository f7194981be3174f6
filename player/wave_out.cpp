/*
 * Plays blocks of sound through an SDL audio device, decoding them first when the device cannot
 * take the format. A block must be prepared on this device before write() queues it; SDL's audio
 * thread then drains the queue through fill(). Played out, reset or left over at destruction, a
 * queued block returns to `notify` as a posted WaveDoneEvent. The mutex guards the queue and the
 * played byte count, which both threads use.
 */
#include "player/wave_out.h"

#include "player/wave_decoder.h"
#include "vfw/avifile.h"

#include <QCoreApplication>
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// The first serial is 1, which leaves 0 to mean "not prepared" in a header. Serials are not
// reused, so a block prepared on an earlier device is refused by a later one.
std::atomic<std::uint64_t> lastSerial {0};

// PCM the device takes as it is.
bool isDirectPcm(const vfw::WAVEFORMATEX &format)
{
    // An extensible header fails the tag test, so even 16-bit stereo described that way goes
    // through the decoder.
    return format.wFormatTag == vfw::WAVE_FORMAT_PCM
        && (format.wBitsPerSample == 8 || format.wBitsPerSample == 16)
        && (format.nChannels == 1 || format.nChannels == 2) && format.nSamplesPerSec > 0;
}

} // namespace

const std::uint8_t *WaveOut::Queued::bytes() const
{
    // Goes by the flag and not by whether `decoded` is empty: a block that decoded to nothing must
    // count as empty, not play its raw bytes.
    return isDecoded ? decoded.data() : block->header.lpData;
}

std::size_t WaveOut::Queued::size() const
{
    return isDecoded ? decoded.size() : block->header.dwBufferLength;
}

WaveOut::WaveOut(QObject *notify, std::unique_ptr<WaveDecoder> decoder)
    : notify(notify)
    , decoder(std::move(decoder))
    , deviceSerial(++lastSerial)
{ }

std::unique_ptr<WaveOut> WaveOut::open(const std::vector<std::uint8_t> &format, QObject *notify,
                                       Failure *failure, std::string *refusal)
{
    const auto fail = [failure](Failure why) {
        if (failure)
            *failure = why;
        return nullptr;
    };
    if (format.size() < 16)
        return fail(Failure::Format);
    vfw::WAVEFORMATEX header;
    std::memcpy(&header, format.data(), std::min(format.size(), sizeof header));

    if (isDirectPcm(header)) {
        std::unique_ptr<WaveOut> device(new WaveOut(notify, nullptr));
        const std::uint16_t sdlFormat = header.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        if (!device->openDevice(int(header.nSamplesPerSec), sdlFormat, header.nChannels))
            return fail(Failure::NoDevice);
        return device;
    }
    auto decoder = WaveDecoder::create(format, refusal);
    if (!decoder)
        return fail(Failure::Format);
    // Read before the decoder is moved into the device.
    const int frequency = decoder->sampleRate();
    const int channels = decoder->channels();
    std::unique_ptr<WaveOut> device(new WaveOut(notify, std::move(decoder)));
    if (!device->openDevice(frequency, AUDIO_S16LSB, channels))
        return fail(Failure::NoDevice);
    return device;
}

bool WaveOut::openDevice(int frequency, std::uint16_t sdlFormat, int channels)
{
    // Set before SDL starts, so that it leaves the application's handling of interrupt and
    // terminate signals alone.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL counts these calls, so each success is paired with one SDL_QuitSubSystem, on failure
    // below or in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec wanted {};
    wanted.freq = frequency;
    wanted.format = sdlFormat;
    wanted.channels = std::uint8_t(channels);
    wanted.samples = 1024;
    wanted.callback = &WaveOut::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained {};
    // No changes allowed: SDL converts to what the hardware wants.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate = frequency;
    // 16-bit stereo gives 2 * (16 / 8) = 4 bytes.
    bytesPerFrame = channels * (SDL_AUDIO_BITSIZE(sdlFormat) / 8);
    silence = obtained.silence;
    // SDL opens a device paused, so fill() cannot run before the fields above are set.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

WaveOut::~WaveOut()
{
    // openDevice failed and has already released the audio subsystem.
    if (device == 0)
        return;
    // Once this returns the callback no longer runs, so the queue can be emptied without the lock.
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Blocks still queued go back to their owner like those of a reset.
    for (Queued &entry : queue)
        handBack(entry);
}

void WaveOut::prepare(WaveHeader &header) const
{
    header.dwFlags = (header.dwFlags | WHDR_PREPARED) & ~WHDR_DONE;
    header.device = deviceSerial;
}

bool WaveOut::unprepare(WaveHeader &header) const
{
    if (header.device != deviceSerial)
        return false;
    header.dwFlags &= ~WHDR_PREPARED;
    header.device = 0;
    return true;
}

// On false the block stays with the caller; on true it has been moved into the queue.
bool WaveOut::write(std::unique_ptr<WaveBlock> &block)
{
    WaveHeader &header = block->header;
    if (header.device != deviceSerial || (header.dwFlags & WHDR_INQUEUE))
        return false;
    Queued entry;
    if (decoder) {
        // Decoded before the lock is taken, so the audio thread does not wait for it.
        decoder->decode(header.lpData, header.dwBufferLength, entry.decoded);
        entry.isDecoded = true;
    }
    // The flags must be set before the block is queued, as the audio thread may finish it and hand
    // it back right after.
    header.dwFlags = (header.dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
    entry.block = std::move(block);
    std::lock_guard lock(mutex);
    queue.push_back(std::move(entry));
    return true;
}

void WaveOut::pause()
{
    SDL_PauseAudioDevice(device, 1);
}

void WaveOut::restart()
{
    SDL_PauseAudioDevice(device, 0);
}

void WaveOut::reset()
{
    std::lock_guard lock(mutex);
    for (Queued &entry : queue)
        handBack(entry);
    // handBack has moved the blocks out of their entries, so these must go before the lock is
    // released and fill() runs again.
    queue.clear();
    playedBytes = 0;
    // The next block may come from elsewhere in the stream, and leftover bytes must not be joined
    // to it.
    if (decoder)
        decoder->flush();
}

// Counts frames passed to SDL since the last reset, which may run ahead of what is heard. Silence
// filled in for an empty queue is not counted.
std::int64_t WaveOut::playedFrames() const
{
    std::lock_guard lock(mutex);
    return playedBytes / bytesPerFrame;
}

void WaveOut::fill(void *self, std::uint8_t *stream, int length)
{
    auto *waveOut = static_cast<WaveOut *>(self);
    std::lock_guard lock(waveOut->mutex);
    waveOut->fillLocked(stream, length);
}

// Runs on SDL's audio thread.
void WaveOut::fillLocked(std::uint8_t *stream, int length)
{
    // With room for 4096 bytes and 1000 left in the front block, those 1000 are copied, the block
    // is handed back and the next one supplies up to 3096.
    std::size_t room = std::size_t(length);
    while (!queue.empty()) {
        Queued &front = queue.front();
        const std::size_t count = std::min(room, front.size() - front.played);
        std::memcpy(stream, front.bytes() + front.played, count);
        stream += count;
        room -= count;
        front.played += count;
        playedBytes += std::int64_t(count);
        // Data left over means the room is used up. An empty block does not stop here and is
        // handed back at once.
        if (front.played < front.size())
            break;
        handBack(front);
        queue.pop_front();
    }
    std::memset(stream, silence, room);
}

// Leaves the entry without its block, so the caller must drop it. Posting is thread-safe in Qt,
// which allows the call from the audio thread; the flags are settled first, since the receiver
// owns the block from then on.
void WaveOut::handBack(Queued &entry)
{
    WaveHeader &header = entry.block->header;
    header.dwFlags = (header.dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
    QCoreApplication::postEvent(notify, new WaveDoneEvent(std::move(entry.block)));
}
