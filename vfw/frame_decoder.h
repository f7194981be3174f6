#pragma once

#include "media/ffmpeg_ptr.h"
#include "media/video_reader.h"
#include "vfw/dib.h"
#include "vfw/stream_data.h"

#include <memory>

namespace vfw {

// The object behind PGETFRAME: turns frames of a video stream into packed DIBs. Plain RGB
// frames are unpacked directly, everything else goes through libavcodec, on every core.
// Stepping forward continues the running decoder; other jumps restart at the nearest key
// frame that leads to the frame asked for.
class GetFrame
{
public:
    // `wanted` null gives frames in the stream's own layout (24 bits for compressed ones);
    // otherwise a 24- or 32-bit BI_RGB layout of the stream's size (width and height 0 mean
    // the stream's), top-down when its height is negative. Null when that cannot be given.
    static std::unique_ptr<GetFrame> open(std::shared_ptr<const StreamData> stream,
                                          const BITMAPINFOHEADER *wanted = nullptr);
    // Null past the end or when the frame cannot be decoded. Valid until the next call.
    const PackedDib *frame(std::int64_t position);
    // The same picture, kept for the caller: while it is held, later frames are written to
    // other buffers, so it can be passed between threads without a copy.
    std::shared_ptr<const PackedDib> heldFrame(std::int64_t position);

private:
    // What a restarted decoder gave for the frame asked for.
    enum class Outcome { Found, StartsLater, Failed };

    GetFrame(std::shared_ptr<const StreamData> stream, DibFormat format);
    bool setWanted(const BITMAPINFOHEADER &wanted);
    bool openDecoder();
    bool readChunk(std::int64_t chunk, std::vector<std::uint8_t> &buffer) const;
    const PackedDib *decodePlain(std::int64_t chunk);
    bool convertPlain();
    const PackedDib *decodeCompressed(std::int64_t shown);
    const PackedDib *decodeThroughReader(std::int64_t shown);
    // Turns the output a quarter, half or three quarters clockwise.
    void rotateOutput(int degrees);
    Outcome decodeUntil(std::int64_t shown);
    bool sendChunk(std::int64_t chunk);
    bool feedDecoder();
    void restartAt(std::int64_t chunk);
    std::int64_t shownIndexOf(const AVFrame &picture);
    PackedDib &writableOutput();
    bool convert(const std::uint8_t *const planes[4], const int strides[4],
                 AVPixelFormat pixelFormat, int width, int height);

    std::shared_ptr<const StreamData> stream;
    DibFormat format;
    // Layout of the frames handed out when not the stream's own: bits 24 or 32, rows
    // top-down or bottom-up. 0 bits: the stream's own layout.
    int outputBits = 0;
    bool outputTopDown = false;
    std::shared_ptr<PackedDib> output = std::make_shared<PackedDib>();
    std::int64_t outputShown = -1; // the frame whose picture `output` holds
    // Earlier outputs still held by callers of heldFrame; each is reused once let go.
    std::vector<std::shared_ptr<PackedDib>> lent;
    PackedDib plain; // a plain frame before its conversion to the wanted layout
    std::vector<std::uint8_t> scratch; // converted rows on their way to a narrow frame
    std::vector<std::uint8_t> chunkBytes;

    media::CodecContextPtr decoder;
    media::FramePtr decoded;
    media::PacketPtr packet;
    media::SwsPtr converter;
    bool running = false; // the decoder has been restarted and not run dry since
    bool draining = false;
    std::int64_t drainedPictures = 0; // pictures out since the end of the stream was sent
    std::int64_t restartKey = 0; // the key chunk the decoder last restarted at
    std::int64_t nextChunk = 0; // next chunk to send to the decoder
    std::int64_t lastShown = -1; // frame number of the last picture out of the decoder
    bool paletteSent = false;
    // Videos read through libavformat: their own reader, and the turn the display asks for.
    std::unique_ptr<media::VideoReader> reader;
    PackedDib unrotated;
};

// A frame decoder giving top-down rows of 24 or 32 bits at the stream's own size; one giving
// the stream's own layout when that cannot be had; null when neither can be opened.
PGETFRAME openTopDownFrames(PAVISTREAM stream, int bits);

} // namespace vfw
