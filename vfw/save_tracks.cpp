/*
 * Moves samples into the streams of an AviWriter. makeSaveTrack chooses between copying stored
 * samples and decoding them for compression or plain storage; both kinds of track advance `next`
 * in writeUntil, which expects growing times. FrameTrack serves callers that push frames in
 * themselves. Encoded packets and raw pixels both pass through a PacketSink that writes them to
 * the track's stream. The stream and its format are added before a track is built, so a track can
 * write from its first call.
 */
#include "vfw/save_tracks.h"

#include <algorithm>
#include <cmath>

namespace vfw {
namespace {

// Bound on one copied chunk of fixed-size samples, whatever the stream header claims.
constexpr std::int64_t maxChunkBytes = 4 << 20;

// Copies samples unchanged: chunk by chunk, or for fixed-size samples (sound) as one chunk
// per slice of time.
class CopyTrack : public SaveTrack
{
public:
    CopyTrack(std::shared_ptr<const StreamData> source, AviWriter &writer, std::size_t index)
        : SaveTrack(std::move(source), writer, index)
    { }

    HRESULT writeUntil(long double milliseconds) override
    {
        const std::uint32_t sampleSize = source->fixedSampleSize();
        // A sample size of 0 means samples of varying size, which go out one per chunk with the
        // key flag of their source chunk.
        while (!done() && timeOf(next) < milliseconds) {
            std::int64_t count = 1;
            bool key = true;
            if (sampleSize) {
                // Samples starting before the time: those below time * rate / (scale * 1000).
                const long double bound = std::ceil(milliseconds * source->info.dwRate
                                                    / (source->info.dwScale * 1000.0L));
                // The lower bound of one sample keeps rounding from stalling the loop, and the
                // upper one stops at the end of the source. At rate 44100, scale 1 and 1000 ms,
                // the bound is 44100, so samples 0 to 44099 are taken.
                const std::int64_t end
                    = std::clamp<long double>(bound, next + 1, source->sampleCount());
                // With 4-byte samples the cap is 1048576 samples, and the next turn of the loop
                // takes the rest. A sample larger than the cap still goes out alone.
                count = std::min(end - next, std::max<std::int64_t>(maxChunkBytes / sampleSize, 1));
            } else {
                key = source->chunks[std::size_t(source->chunkOf(next))].key;
            }
            std::int64_t bytes = 0, samples = 0;
            // The first read passes no buffer and only learns how many bytes the second one needs.
            if (const HRESULT result = source->read(next, count, nullptr, 0, bytes, samples))
                return result;
            buffer.resize(std::size_t(bytes));
            if (const HRESULT result
                = source->read(next, count, buffer.data(), bytes, bytes, samples))
                return result;
            // A read that succeeds without samples would leave `next` in place and the loop would
            // never end.
            if (samples == 0)
                return AVIERR_FILEREAD;
            std::int64_t written = 0;
            if (const HRESULT result = writer.writeSample(index, next, buffer.data(),
                                                          std::uint32_t(bytes), key, written))
                return result;
            // Advances by what was read, which can be less than was asked for.
            next += samples;
        }
        return AVIERR_OK;
    }

private:
    std::vector<std::uint8_t> buffer;
};

// Decodes every frame and compresses it again; uncompressed output takes the decoded frames.
// With codecs whose packets stand alone, a frame whose source bytes equal those of the frame
// before takes that frame's packet instead of being decoded and compressed again.
class CompressTrack : public SaveTrack
{
public:
    // A null encoder stands for uncompressed output. The initialisers below go through this->
    // because the parameters of the same names have been moved from by then; reuseRepeats also has
    // to stay declared after encoder, since members are set in the order of declaration.
    CompressTrack(std::shared_ptr<const StreamData> source, AviWriter &writer, std::size_t index,
                  std::unique_ptr<GetFrame> decoder, std::unique_ptr<VideoEncoder> encoder)
        : SaveTrack(std::move(source), writer, index)
        , decoder(std::move(decoder))
        , encoder(std::move(encoder))
        // Equal bytes give an equal picture only when no frame depends on another; empty
        // chunks, which repeat the frame before, are never marked key.
        , reuseRepeats(
              this->encoder && this->encoder->reusesPackets()
              && std::all_of(this->source->chunks.begin(), this->source->chunks.end(),
                             [](const SampleChunk &chunk) { return chunk.key || chunk.size == 0; }))
    { }

    HRESULT writeUntil(long double milliseconds) override
    {
        while (!done() && timeOf(next) < milliseconds) {
            // The first frame can never count as a repeat, as no bytes are kept yet, so the
            // encoder has had a frame before it is asked to repeat one.
            if (reuseRepeats && repeatsPrevious()) {
                ++next;
                if (const HRESULT result = encoder->repeatLast(sink()))
                    return result;
                continue;
            }
            // `next` counts from 0 while the decoder counts from dwStart: with dwStart 5, sample 0
            // is frame 5.
            const PackedDib *frame = decoder->frame(next + std::int64_t(source->info.dwStart));
            if (!frame)
                return AVIERR_BADFORMAT;
            ++next;
            // Without an encoder, only the pixels after the header and colours are written, as a
            // key frame; the header part is already in the stream's format.
            const HRESULT result = encoder ? encoder->encode(*frame, sink())
                                           : sink()(frame->bytes.data() + frame->pixelOffset,
                                                    frame->header().biSizeImage, true);
            if (result != AVIERR_OK)
                return result;
        }
        return AVIERR_OK;
    }

    HRESULT finish() override { return encoder ? encoder->flush(sink()) : AVIERR_OK; }

private:
    PacketSink sink()
    {
        // Passes -1 and not `next`, which has already moved past the frame and says nothing about
        // packets an encoder delivers late. The sink captures this, so it must not outlive the
        // track.
        return [this](const std::uint8_t *data, std::size_t size, bool key) {
            std::int64_t written = 0;
            return writer.writeSample(index, -1, data, std::uint32_t(size), key, written);
        };
    }

    // Whether the source bytes of the frame at `next` equal those of the frame before it.
    // Remembers them for the next call.
    bool repeatsPrevious()
    {
        std::int64_t chunk = source->chunkOf(next);
        // An empty chunk repeats the frame before it.
        while (chunk >= 0 && source->chunks[std::size_t(chunk)].size == 0)
            --chunk;
        // The bytes of this chunk are the ones already kept, so nothing is read. If chunk 4 has
        // data and chunk 5 is empty, frame 5 steps back to 4 and is a repeat of frame 4.
        if (chunk >= 0 && chunk == previousChunk)
            return true;
        const bool hadPrevious = previousChunk >= 0;
        // Cleared before the early returns, so that after a failed read the next frame is not
        // compared with the bytes of an older one.
        previousChunk = -1;
        if (chunk < 0)
            return false;
        const SampleChunk &where = source->chunks[std::size_t(chunk)];
        currentBytes.resize(where.size);
        if (!source->storage->readAt(where.offset, currentBytes.data(), where.size))
            return false; // the decoder reports the failed read
        const bool same = hadPrevious && currentBytes == previousBytes;
        // The swap makes the new bytes the ones to compare with and reuses both allocations. It is
        // done for equal bytes too, so that previousChunk and previousBytes keep describing the
        // same chunk.
        std::swap(currentBytes, previousBytes);
        previousChunk = chunk;
        return same;
    }

    std::unique_ptr<GetFrame> decoder;
    std::unique_ptr<VideoEncoder> encoder;
    const bool reuseRepeats;
    std::int64_t previousChunk = -1; // source chunk of the frame before, when its bytes are kept
    std::vector<std::uint8_t> previousBytes;
    std::vector<std::uint8_t> currentBytes;
};

// Listed but unavailable entries are passed over, so null covers an unknown code as well as a
// compressor that cannot be used; both callers answer with AVIERR_NOCOMPRESSOR.
const CompressorEntry *entryFor(FOURCC fourcc)
{
    for (const CompressorEntry &entry : compressorTable()) {
        if (entry.fourcc == fourcc && isAvailable(entry))
            return &entry;
    }
    return nullptr;
}

} // namespace

long double followingSliceEnd(long double until, long double nextTime)
{
    // Limits one call to two slices of progress. From 3000, a sample starting at 3200 gives 4000,
    // and one starting at 4100 or at 9000 gives 5000.
    nextTime = std::min(nextTime, until + sliceMilliseconds);
    // The max keeps the end moving forward even when nextTime lies before `until`.
    return std::max(until, std::floor(nextTime / sliceMilliseconds) * sliceMilliseconds)
        + sliceMilliseconds;
}

SaveTrack::SaveTrack(std::shared_ptr<const StreamData> source, AviWriter &writer, std::size_t index)
    : source(std::move(source))
    , writer(writer)
    , index(index)
{ }

long double SaveTrack::timeOf(std::int64_t sample) const
{
    // Multiplying in long double before dividing avoids integer overflow and truncation: at rate
    // 25 and scale 1, sample 50 starts at 2000 ms. dwStart is not added, so times count from the
    // first sample of the stream.
    return (long double)sample * source->info.dwScale * 1000 / source->info.dwRate;
}

double SaveTrack::progress() const
{
    const std::int64_t count = source->sampleCount();
    // An empty source counts as fully written, in line with done(), and the division by zero is
    // avoided.
    return count ? double(next) / double(count) : 1.0;
}

HRESULT FrameTrack::make(const AVISTREAMINFO &sourceInfo,
                         const std::vector<std::uint8_t> &dibFormat,
                         const AVICOMPRESSOPTIONS *options, AviWriter &writer,
                         BeforePacket beforePacket, std::unique_ptr<FrameTrack> &track)
{
    // The format check and the encoder come before the writer is touched, so a refused format or
    // compressor adds no stream.
    const auto dib = parseDibFormat(dibFormat);
    if (!dib || !dib->isPlainRgb())
        return AVIERR_BADFORMAT;
    AVISTREAMINFO info = sourceInfo;
    std::vector<std::uint8_t> format = dibFormat;
    std::unique_ptr<VideoEncoder> encoder;
    // The uncompressed choice needs no encoder here because the frames handed in are already plain
    // RGB.
    if (options && options->fccHandler != 0 && options->fccHandler != comptypeDIB) {
        const CompressorEntry *entry = entryFor(options->fccHandler);
        if (!entry)
            return AVIERR_NOCOMPRESSOR;
        if (const HRESULT result
            = VideoEncoder::create(*entry, *options, info, dib->width(), dib->height(), encoder))
            return result;
        format = encoder->format();
        info.fccHandler = entry->fourcc;
        // The source's buffer and sample sizes describe uncompressed frames. In an AVI header, a
        // sample size of 0 marks samples that vary in size, as packets do.
        info.dwSuggestedBufferSize = 0;
        info.dwSampleSize = 0;
        // A quality above the range leaves the value taken from the source description.
        if (options->dwQuality <= ICQUALITY_HIGH)
            info.dwQuality = options->dwQuality;
    }
    std::shared_ptr<StreamData> added;
    if (const HRESULT result = writer.addStream(info, added))
        return result;
    // Relies on the stream just added being the last one in the writer.
    const std::size_t index = writer.streamCount() - 1;
    if (const HRESULT result = writer.setFormat(index, format.data(), format.size()))
        return result;
    // The constructor is private, so std::make_unique could not call it.
    track.reset(new FrameTrack(info, writer, index, std::move(encoder), std::move(beforePacket)));
    return AVIERR_OK;
}

FrameTrack::FrameTrack(const AVISTREAMINFO &info, AviWriter &writer, std::size_t index,
                       std::unique_ptr<VideoEncoder> encoder, BeforePacket beforePacket)
    : info(info)
    , writer(writer)
    , index(index)
    , encoder(std::move(encoder))
    , beforePacket(std::move(beforePacket))
{ }

HRESULT FrameTrack::write(const PackedDib &frame, bool sameAsBefore)
{
    ++framesIn;
    if (!encoder)
        return sink()(frame.bytes.data() + frame.pixelOffset, frame.header().biSizeImage, true);
    // framesIn already includes this frame, so above 1 means that one went before. On the first
    // frame sameAsBefore is ignored, as there is no packet to repeat; uncompressed output ignores
    // it throughout.
    if (sameAsBefore && framesIn > 1)
        return encoder->repeatLast(sink());
    return encoder->encode(frame, sink());
}

HRESULT FrameTrack::finish()
{
    return encoder ? encoder->flush(sink()) : AVIERR_OK;
}

PacketSink FrameTrack::sink()
{
    return [this](const std::uint8_t *data, std::size_t size, bool key) {
        // Packets come out in frame order, one per frame.
        const long double start = (long double)packetsOut * info.dwScale * 1000 / info.dwRate;
        // Runs before the count moves, so a failure here leaves the packet both uncounted and
        // unwritten.
        if (beforePacket)
            if (const HRESULT result = beforePacket(start))
                return result;
        ++packetsOut;
        std::int64_t samples = 0;
        return writer.writeSample(index, -1, data, std::uint32_t(size), key, samples);
    };
}

HRESULT makeSaveTrack(std::shared_ptr<const StreamData> source, const AVICOMPRESSOPTIONS *options,
                      AviWriter &writer, std::unique_ptr<SaveTrack> &track)
{
    AVISTREAMINFO info = source->info;
    std::shared_ptr<StreamData> added;
    // Stays empty for sound and for video whose format cannot be parsed. Sound is copied whatever
    // its options say, while video of an unknown format can be copied but not compressed.
    const auto dib = source->isVideo() ? parseDibFormat(source->format) : std::nullopt;
    // Uncompressed output of an uncompressed stream is a copy.
    const bool compress = options && options->fccHandler != 0 && source->isVideo()
        && !(options->fccHandler == comptypeDIB && dib && dib->header.biCompression == BI_RGB
             && dib->isPlainRgb());
    if (!compress) {
        if (const HRESULT result = writer.addStream(info, added))
            return result;
        if (const HRESULT result = writer.setFormat(writer.streamCount() - 1, source->format.data(),
                                                    source->format.size()))
            return result;
        track = std::make_unique<CopyTrack>(source, writer, writer.streamCount() - 1);
        return AVIERR_OK;
    }

    const CompressorEntry *entry = entryFor(options->fccHandler);
    if (!entry)
        return AVIERR_NOCOMPRESSOR;
    auto decoder = GetFrame::open(source);
    if (!decoder || !dib)
        return AVIERR_BADFORMAT;
    // Decoding one frame now exposes an unreadable source before its stream is added. A source
    // without samples has no first frame and is let through.
    const PackedDib *first = decoder->frame(info.dwStart);
    if (!first && source->sampleCount() > 0)
        return AVIERR_BADFORMAT;
    std::unique_ptr<VideoEncoder> encoder;
    std::vector<std::uint8_t> format;
    // An entry without an encoder stores frames as decoded, and then the stream's format has to
    // match what the decoder puts out, not the source's format.
    if (entry->encoder) {
        if (const HRESULT result
            = VideoEncoder::create(*entry, *options, info, dib->width(), dib->height(), encoder))
            return result;
        format = encoder->format();
    } else if (first) {
        // Frames as decoded: the header and colours of the first one.
        format.assign(first->bytes.begin(),
                      first->bytes.begin() + std::ptrdiff_t(first->pixelOffset));
    } else {
        format = source->format;
    }
    // The source's header fields no longer fit once the samples are decoded or compressed anew.
    info.fccHandler = entry->fourcc;
    info.dwSuggestedBufferSize = 0;
    info.dwSampleSize = 0;
    if (options->dwQuality <= ICQUALITY_HIGH)
        info.dwQuality = options->dwQuality;
    if (const HRESULT result = writer.addStream(info, added))
        return result;
    if (const HRESULT result
        = writer.setFormat(writer.streamCount() - 1, format.data(), format.size()))
        return result;
    track = std::make_unique<CompressTrack>(source, writer, writer.streamCount() - 1,
                                            std::move(decoder), std::move(encoder));
    return AVIERR_OK;
}

} // namespace vfw
