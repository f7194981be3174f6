#pragma once

#include "media/ffmpeg_ptr.h"
#include "vfw/codecs.h"
#include "vfw/dib.h"

#include <deque>
#include <functional>
#include <memory>
#include <span>

namespace vfw {

// How a compressor's quality setting reaches its encoder.
enum class QualityScale {
    Quantiser, // a fixed quantiser, 2 (best) to 31 (worst)
    RateFactor, // a constant rate factor, 10 (best) to 51 (worst)
};

// The frame sides a compressor takes: multiples of these, each at most maxSide (0: no limit).
struct FrameSides
{
    constexpr FrameSides(int widthMultiple = 1, int heightMultiple = 1, int maxSide = 0)
        : widthMultiple(widthMultiple)
        , heightMultiple(heightMultiple)
        , maxSide(maxSide)
    { }

    int widthMultiple;
    int heightMultiple;
    int maxSide;
};

// One compressor offered by the registry and how libavcodec drives it.
struct CompressorEntry
{
    const char *id;
    FOURCC fourcc;
    const char *name;
    const char *encoder; // libavcodec encoder name; null for uncompressed frames
    AVPixelFormat pixelFormat;
    bool lossless;
    bool quality;
    bool keyFrames;
    bool dataRate;
    // A key frame's packet holds no frame number, time or encoder state, so it may stand for a
    // later equal frame.
    bool reusableKeyPackets;
    FrameSides sides = {};
    QualityScale qualityScale = QualityScale::Quantiser;
    const char *preset = nullptr; // the encoder's "preset" option; null: its own default
    // The encoder ignores gop_size: it makes a key frame once keyint_min frames have passed
    // since the last one.
    bool keyFramesByMinimumSpacing = false;
    // Its frame threads and lookahead hold frames of their own: bounded by the frame size.
    bool framesHeldBySize = false;
};

std::span<const CompressorEntry> compressorTable();
bool isAvailable(const CompressorEntry &entry);

// Receives one compressed frame.
using PacketSink = std::function<HRESULT(const std::uint8_t *data, std::size_t size, bool key)>;

// Compresses packed DIB frames (any plain RGB depth) with one libavcodec encoder.
class VideoEncoder
{
public:
    static HRESULT create(const CompressorEntry &entry, const AVICOMPRESSOPTIONS &options,
                          const AVISTREAMINFO &info, int width, int height,
                          std::unique_ptr<VideoEncoder> &encoder);
    // The stream format: a BITMAPINFOHEADER followed by the codec's extra data.
    const std::vector<std::uint8_t> &format() const { return formatBlock; }
    HRESULT encode(const PackedDib &frame, const PacketSink &sink);
    // Every packet stands alone, so a frame equal to the one before may take its packet.
    bool reusesPackets() const { return reuse; }
    // Writes a frame equal to the one encoded last: that frame's packet again when
    // reusesPackets(), else the converted picture is coded once more. Needs a frame encoded
    // before.
    HRESULT repeatLast(const PacketSink &sink);
    // Hands out the frames the encoder still holds.
    HRESULT flush(const PacketSink &sink);

private:
    VideoEncoder() = default;
    HRESULT drain(const PacketSink &sink);
    bool writablePicture();
    // AVIERR_COMPRESSOR, with FFmpeg's words for the code kept as the failure's detail.
    HRESULT encoderFailed(int code) const;
    // Hands the converted picture to the encoder as the next frame.
    HRESULT send(const PacketSink &sink);

    media::CodecContextPtr context;
    media::FramePtr picture;
    media::PacketPtr packet;
    media::SwsPtr converter;
    int quality = -1; // libavcodec lambda for fixed-quality codecs
    std::int64_t nextPts = 0;
    std::vector<std::uint8_t> formatBlock;
    bool reuse = false;
    // Repeats owed to each frame still inside the encoder (threads delay its packets).
    std::deque<int> owedRepeats;
    std::vector<std::uint8_t> lastPacket;
    bool lastKey = false;
};

} // namespace vfw
