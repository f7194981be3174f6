#pragma once

#include "vfw/dib.h"
#include "vfw/ffmpeg_ptr.h"
#include "vfw/stream_data.h"

#include <deque>
#include <memory>

namespace vfw {

// The object behind PGETFRAME: turns frames of a video stream into packed DIBs. Plain RGB
// frames are unpacked directly, everything else goes through libavcodec. Stepping forward
// continues the running decoder; other jumps restart at the nearest earlier key frame.
class GetFrame
{
public:
    static std::unique_ptr<GetFrame> open(std::shared_ptr<const StreamData> stream);
    // Null past the end or when the frame cannot be decoded.
    const PackedDib *frame(std::int64_t position);

private:
    GetFrame(std::shared_ptr<const StreamData> stream, DibFormat format);
    bool openDecoder();
    bool readChunk(std::int64_t chunk, std::vector<std::uint8_t> &buffer) const;
    const PackedDib *decodePlain(std::int64_t chunk);
    const PackedDib *decodeCompressed(std::int64_t chunk);
    bool sendChunk(std::int64_t chunk);
    bool convertFrame();
    void restartAt(std::int64_t chunk);
    // The chunk of the next picture out of the decoder.
    std::int64_t takeSent();

    std::shared_ptr<const StreamData> stream;
    DibFormat format;
    PackedDib output;
    std::int64_t outputChunk = -1; // the chunk whose picture `output` holds
    std::vector<std::uint8_t> chunkBytes;

    CodecContextPtr decoder;
    FramePtr decoded;
    PacketPtr packet;
    SwsPtr converter;
    std::int64_t nextChunk = 0; // next chunk to send to the decoder
    std::int64_t lastReceived = -1; // chunk of the last picture the decoder gave
    std::deque<std::int64_t> sent; // chunks in the decoder, awaiting their pictures
    bool draining = false;
    bool paletteSent = false;
};

} // namespace vfw
