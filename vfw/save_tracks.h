#pragma once

#include "vfw/avi_writer.h"
#include "vfw/frame_decoder.h"
#include "vfw/video_encoder.h"

#include <functional>
#include <memory>

namespace vfw {

// Sound goes out interleaved with video in slices of this length, as players expect: each
// slice holds the sound that starts in it, then the frames that start in it.
constexpr long double sliceMilliseconds = 1000;

// The end of the slice after the one ending at `until`, skipping the slices in which nothing
// starts: `nextTime` is the earliest start of a sample not yet written.
long double followingSliceEnd(long double until, long double nextTime);

// One stream of a save: copies or compresses its source into the writer, a slice of time at
// a time, so that the streams come out interleaved.
class SaveTrack
{
public:
    virtual ~SaveTrack() = default;
    // Writes every sample that starts before `milliseconds`.
    virtual HRESULT writeUntil(long double milliseconds) = 0;
    // Hands out what is still held (an encoder's delayed frames).
    virtual HRESULT finish() { return AVIERR_OK; }
    bool done() const { return next >= source->sampleCount(); }
    // Start of the first sample not yet written, in milliseconds.
    long double nextTime() const { return timeOf(next); }
    // Share of the source written, 0 to 1.
    double progress() const;

protected:
    SaveTrack(std::shared_ptr<const StreamData> source, AviWriter &writer, std::size_t index);
    long double timeOf(std::int64_t sample) const;

    std::shared_ptr<const StreamData> source;
    AviWriter &writer;
    std::size_t index;
    std::int64_t next = 0; // first sample not yet written
};

// The video of a save handed in frame by frame, packed DIBs of the format the track was made
// with: stored as they are, or compressed with the chosen compressor.
class FrameTrack
{
public:
    // Called with the start of a frame, in milliseconds, before its packet is written.
    using BeforePacket = std::function<HRESULT(long double milliseconds)>;

    // Adds the video stream to the writer: `info` and `dibFormat` describe the frames; options
    // null or without a compressor, or the uncompressed one, store them as they are.
    static HRESULT make(const AVISTREAMINFO &info, const std::vector<std::uint8_t> &dibFormat,
                        const AVICOMPRESSOPTIONS *options, AviWriter &writer,
                        BeforePacket beforePacket, std::unique_ptr<FrameTrack> &track);

    // Writes `frame`; `sameAsBefore` says it equals the frame written last, which then costs no
    // conversion and, where the compressor's packets stand alone, no second encode.
    HRESULT write(const PackedDib &frame, bool sameAsBefore);
    // Hands out what the encoder still holds.
    HRESULT finish();

private:
    FrameTrack(const AVISTREAMINFO &info, AviWriter &writer, std::size_t index,
               std::unique_ptr<VideoEncoder> encoder, BeforePacket beforePacket);
    PacketSink sink();

    AVISTREAMINFO info;
    AviWriter &writer;
    std::size_t index;
    std::unique_ptr<VideoEncoder> encoder;
    BeforePacket beforePacket;
    std::int64_t framesIn = 0; // frames handed in
    std::int64_t packetsOut = 0; // packets written: encoders with threads hold some back
};

// Builds the track for `source` with `options` (null or without a compressor: copied as it
// is) and adds its stream to the writer with its format.
HRESULT makeSaveTrack(std::shared_ptr<const StreamData> source, const AVICOMPRESSOPTIONS *options,
                      AviWriter &writer, std::unique_ptr<SaveTrack> &track);

} // namespace vfw
