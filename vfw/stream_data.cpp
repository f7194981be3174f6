/*
 * Turns sample positions of one stream into byte ranges of its file and copies whole samples from
 * there. addChunk extends chunks and chunkStart together, chunkOf searches chunkStart, and read
 * uses both to go from chunk to chunk until the range, the stream or the buffer ends. A stream
 * with mediaSound set leaves that path early and gets decoded samples, without touching Storage.
 */
#include "vfw/stream_data.h"

#include <algorithm>

namespace vfw {

void StreamData::addChunk(const SampleChunk &chunk)
{
    const std::uint32_t sampleSize = fixedSampleSize();
    // A trailing part of a sample is not counted: 4102 bytes at 4 bytes each make 1025 samples.
    // Without a fixed size a chunk is one sample, even an empty one.
    const std::int64_t samples = sampleSize ? chunk.size / sampleSize : 1;
    chunks.push_back(chunk);
    chunkStart.push_back(chunkStart.back() + samples);
}

std::int64_t StreamData::chunkOf(std::int64_t sample) const
{
    if (sample < 0 || sample >= sampleCount())
        return -1;
    // The first start past the sample belongs to the chunk after it. With starts 0, 100, 100, 250,
    // sample 100 finds the 250 and gives chunk 2, passing over the empty chunk 1.
    const auto next = std::upper_bound(chunkStart.begin(), chunkStart.end(), sample);
    return (next - chunkStart.begin()) - 1;
}

std::int64_t StreamData::keyChunkAtOrBefore(std::int64_t chunk) const
{
    for (std::int64_t i = chunk; i >= 0; --i) {
        if (chunks[std::size_t(i)].key)
            return i;
    }
    return 0;
}

HRESULT StreamData::read(std::int64_t start, std::int64_t count, std::uint8_t *buffer,
                         std::int64_t bufferSize, std::int64_t &bytes, std::int64_t &samples) const
{
    bytes = 0;
    samples = 0;
    if (start < 0 || count < 0)
        return AVIERR_BADPARAM;
    if (mediaSound)
        return readMediaSound(start, count, buffer, bufferSize, bytes, samples);
    if (!storage)
        return AVIERR_UNSUPPORTED;
    // Written so that a huge count cannot overflow.
    const std::int64_t end
        = start + std::min(count, std::max<std::int64_t>(sampleCount() - start, 0));
    const std::uint32_t sampleSize = fixedSampleSize();
    if (sampleSize == 0) {
        // One sample per chunk: read at most one, as the caller may not know its size.
        if (start >= end)
            return AVIERR_OK;
        const SampleChunk &chunk = chunks[std::size_t(chunkOf(start))];
        if (buffer) {
            if (chunk.size > bufferSize)
                return AVIERR_BUFFERTOOSMALL;
            if (!storage->readAt(chunk.offset, buffer, chunk.size))
                return AVIERR_FILEREAD;
        }
        bytes = chunk.size;
        samples = 1;
        return AVIERR_OK;
    }
    std::int64_t sample = start;
    while (sample < end) {
        const std::int64_t index = chunkOf(sample);
        const SampleChunk &chunk = chunks[std::size_t(index)];
        const std::int64_t within = sample - chunkStart[std::size_t(index)];
        std::int64_t take = std::min(end, chunkStart[std::size_t(index) + 1]) - sample;
        if (buffer) {
            // Only whole samples are taken: 10 free bytes at 4 each hold 2, and the next round
            // finds room for 0 and ends the read with success.
            take = std::min(take, (bufferSize - bytes) / sampleSize);
            if (take <= 0)
                return samples == 0 ? AVIERR_BUFFERTOOSMALL : AVIERR_OK;
        }
        const std::int64_t takeBytes = take * sampleSize;
        if (buffer
            && !storage->readAt(chunk.offset + std::uint64_t(within) * sampleSize, buffer + bytes,
                                std::size_t(takeBytes)))
            return AVIERR_FILEREAD;
        bytes += takeBytes;
        samples += take;
        sample += take;
    }
    return AVIERR_OK;
}

HRESULT StreamData::readMediaSound(std::int64_t start, std::int64_t count, std::uint8_t *buffer,
                                   std::int64_t bufferSize, std::int64_t &bytes,
                                   std::int64_t &samples) const
{
    const std::uint32_t sampleSize = fixedSampleSize();
    std::int64_t take = std::min(count, std::max<std::int64_t>(sampleCount() - start, 0));
    if (buffer) {
        take = std::min(take, bufferSize / sampleSize);
        // No room for one sample is an error only when there was something to read; at or past the
        // end the result is success with zero samples.
        if (take <= 0)
            return count > 0 && start < sampleCount() ? AVIERR_BUFFERTOOSMALL : AVIERR_OK;
        mediaSound->read(start, take, reinterpret_cast<std::int16_t *>(buffer));
    }
    bytes = take * sampleSize;
    samples = take;
    return AVIERR_OK;
}

} // namespace vfw
