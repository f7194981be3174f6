#pragma once

#include "player/wave_block.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;
class WaveDecoder;

// One open sound output device over SDL. Blocks written to it play in order; each finished
// block is posted back to the notification receiver as a WaveDoneEvent. PCM of 8 or 16 bits
// goes to the device as it is (SDL converts rate and channels); other formats are decoded
// first, as the system's wave mapper would.
class WaveOut
{
public:
    // Why open gave no device.
    enum class Failure { Format, NoDevice };

    // The format is a WAVEFORMATEX with its extra bytes. Null when there is no device or
    // nothing can play the format; `failure`, when given, then says which, and `refusal` gets
    // FFmpeg's words when a decoder refused the format.
    static std::unique_ptr<WaveOut> open(const std::vector<std::uint8_t> &format, QObject *notify,
                                         Failure *failure = nullptr,
                                         std::string *refusal = nullptr);
    ~WaveOut();

    WaveOut(const WaveOut &) = delete;
    WaveOut &operator=(const WaveOut &) = delete;

    // Distinct for every device ever opened, never 0.
    std::uint64_t serial() const { return deviceSerial; }

    void prepare(WaveHeader &header) const;
    // False when the header was prepared on another device.
    bool unprepare(WaveHeader &header) const;
    // Queues a prepared block, taking it; on failure the block stays with the caller.
    bool write(std::unique_ptr<WaveBlock> &block);
    void pause();
    void restart();
    // Stops at once and hands back every queued block; the played count starts again at 0.
    void reset();

    // Sample frames played since opening or the last reset, and their rate.
    std::int64_t playedFrames() const;
    int sampleRate() const { return rate; }

private:
    struct Queued
    {
        std::unique_ptr<WaveBlock> block;
        std::vector<std::uint8_t> decoded; // what plays, for formats decoded first
        bool isDecoded = false;
        std::size_t played = 0;
        const std::uint8_t *bytes() const;
        std::size_t size() const;
    };

    WaveOut(QObject *notify, std::unique_ptr<WaveDecoder> decoder);
    bool openDevice(int frequency, std::uint16_t sdlFormat, int channels);
    static void fill(void *self, std::uint8_t *stream, int length);
    void fillLocked(std::uint8_t *stream, int length);
    void handBack(Queued &entry);

    QObject *notify;
    std::unique_ptr<WaveDecoder> decoder;
    std::uint64_t deviceSerial;
    std::uint32_t device = 0;
    int rate = 0;
    int bytesPerFrame = 0;
    std::uint8_t silence = 0;
    mutable std::mutex mutex;
    std::deque<Queued> queue;
    std::int64_t playedBytes = 0;
};
