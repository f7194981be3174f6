#pragma once

#include "media/ffmpeg_ptr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Turns sound in a format the device cannot take (float, 24 or 32 bits, ADPCM, compressed)
// into interleaved 16-bit PCM through libavcodec.
class WaveDecoder
{
public:
    // The format is a WAVEFORMATEX with its extra bytes; null when nothing decodes it. When a
    // decoder exists but refuses the format, `refusal` gets FFmpeg's words for why.
    static std::unique_ptr<WaveDecoder> create(const std::vector<std::uint8_t> &format,
                                               std::string *refusal = nullptr);
    ~WaveDecoder();

    int sampleRate() const;
    int channels() const;

    // Decodes a run of stream bytes, appending the 16-bit samples to `out`. A run may end
    // inside a packet: the rest is kept for the next run.
    void decode(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &out);
    // Forgets what was kept from earlier runs (after a jump in the stream).
    void flush();

private:
    WaveDecoder() = default;
    void decodePacket(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &out);
    void appendFrame(std::vector<std::uint8_t> &out);

    media::CodecContextPtr context;
    media::ParserPtr parser;
    media::FramePtr frame;
    media::PacketPtr packet;
    std::size_t packetSize = 0; // block size of a stream that no parser splits
    bool isPlainPcm = false;
    std::vector<std::uint8_t> pending; // bytes of an unfinished fixed-size packet
    std::vector<std::uint8_t> parseBuffer;
};
