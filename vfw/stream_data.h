#pragma once

#include "vfw/avifile.h"
#include "vfw/storage.h"

#include "media/video_index.h"
#include "media/video_sound.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vfw {

// Where one chunk of a stream's samples lies in its file.
struct SampleChunk
{
    std::uint64_t offset = 0; // of the data, past the chunk header
    std::uint32_t size = 0;
    bool key = false;
};

// A stream's header, format and chunks: what readers build, writers fill and editable
// streams share.
struct StreamData
{
    AVISTREAMINFO info;
    std::vector<std::uint8_t> format;
    std::vector<SampleChunk> chunks;
    // First sample of each chunk, plus one entry for the end.
    std::vector<std::int64_t> chunkStart {0};
    std::shared_ptr<Storage> storage;
    // Set for a video read through libavformat: its frames come from media/'s reader, and
    // its chunks (one per frame) hold no bytes of their own.
    std::shared_ptr<const media::VideoIndex> mediaIndex;
    // Set for the sound of such a video: its samples are decoded on reading, as 16-bit PCM.
    std::shared_ptr<media::VideoSound> mediaSound;

    bool isVideo() const { return info.fccType == streamtypeVIDEO; }
    // Samples of whole size: audio with a fixed sample size; video is one frame per chunk.
    std::uint32_t fixedSampleSize() const { return isVideo() ? 0 : info.dwSampleSize; }
    std::int64_t sampleCount() const { return chunkStart.back(); }
    void addChunk(const SampleChunk &chunk);
    // The chunk holding `sample`, or -1.
    std::int64_t chunkOf(std::int64_t sample) const;
    // Index of the nearest key frame chunk at or before `chunk` (0 when none is marked).
    std::int64_t keyChunkAtOrBefore(std::int64_t chunk) const;
    // Reads whole samples [start, start + count) into buffer (null: only measures).
    HRESULT read(std::int64_t start, std::int64_t count, std::uint8_t *buffer,
                 std::int64_t bufferSize, std::int64_t &bytes, std::int64_t &samples) const;

private:
    HRESULT readMediaSound(std::int64_t start, std::int64_t count, std::uint8_t *buffer,
                           std::int64_t bufferSize, std::int64_t &bytes,
                           std::int64_t &samples) const;
};

} // namespace vfw
