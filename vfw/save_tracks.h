#pragma once

#include "vfw/avi_writer.h"
#include "vfw/frame_decoder.h"
#include "vfw/video_encoder.h"

#include <memory>

namespace vfw {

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

// Builds the track for `source` with `options` (null or without a compressor: copied as it
// is) and adds its stream to the writer with its format.
HRESULT makeSaveTrack(std::shared_ptr<const StreamData> source, const AVICOMPRESSOPTIONS *options,
                      AviWriter &writer, std::unique_ptr<SaveTrack> &track);

} // namespace vfw
