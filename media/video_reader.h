#pragma once

#include "media/ffmpeg_ptr.h"
#include "media/video_index.h"

#include <memory>

namespace media {

// Decodes any frame of an indexed video exactly: from the key frame before it, forward to
// it. Frames asked for in order continue the running decode. The frames are as decoded,
// before the rotation is applied.
class VideoReader
{
public:
    // Throws pictoreel::Error when the file or its decoder cannot be opened.
    explicit VideoReader(std::shared_ptr<const VideoIndex> index);

    const VideoIndex &index() const { return *videoIndex; }
    // Frame `frame` in presentation order; null when it cannot be decoded. Valid until the
    // next call.
    const AVFrame *frame(std::int64_t frame);

private:
    void open();
    // Puts the input at key `key`, so that its packet is the next one sent.
    void seekTo(std::size_t key);
    bool readVideoPacket();
    // Decodes until the frame of `pts`; false when it was passed or the stream ended.
    enum class Outcome { Found, Passed, Failed };
    Outcome decodeTo(std::int64_t pts);

    std::shared_ptr<const VideoIndex> videoIndex;
    InputFormatPtr input;
    CodecContextPtr decoder;
    PacketPtr packet;
    FramePtr decoded;
    bool pending = false; // `packet` was read and not yet sent
    bool running = false; // the decoder runs forward from a key frame
    bool draining = false;
    std::int64_t lastPts = AV_NOPTS_VALUE; // of the last frame out of the decoder
    std::int64_t shownFrame = -1; // the frame `decoded` holds
    std::size_t lastKey = 0; // the key the decoder started from
};

} // namespace media
