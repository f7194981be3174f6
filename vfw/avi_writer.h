#pragma once

#include "vfw/riff_writer.h"
#include "vfw/stream_data.h"

#include <memory>
#include <optional>
#include <vector>

namespace vfw {

// Writes an AVI file: headers are laid out when the first sample arrives and completed by
// finish(); past the RIFF part limit the file goes on in OpenDML "AVIX" parts.
class AviWriter
{
public:
    explicit AviWriter(std::shared_ptr<Storage> storage);

    HRESULT addStream(const AVISTREAMINFO &info, std::shared_ptr<StreamData> &stream);
    std::size_t streamCount() const { return streams.size(); }
    HRESULT setFormat(std::size_t stream, const void *format, std::size_t size);
    // Appends a sample chunk at sample `start` (later than the stream's end leaves a gap of
    // empty frames in video).
    HRESULT writeSample(std::size_t stream, std::int64_t start, const void *data,
                        std::uint32_t size, bool key, std::int64_t &samplesWritten);
    // Writes indexes and the final headers; the file is complete afterwards.
    HRESULT finish();

private:
    struct IndexEntry
    {
        std::uint64_t offset; // of the chunk header
        std::uint32_t size;
        bool key;
    };
    struct OutputStream
    {
        std::shared_ptr<StreamData> data;
        FOURCC chunkId = 0;
        std::vector<IndexEntry> partEntries; // chunks of the current RIFF part
        struct PartIndex
        {
            std::uint64_t offset;
            std::uint32_t size;
            std::uint32_t duration;
        };
        std::vector<PartIndex> partIndexes;
        std::uint32_t largestChunk = 0;
    };
    struct OldIndexEntry
    {
        std::uint32_t stream;
        IndexEntry entry;
    };

    HRESULT layOutHeaders();
    void writeHeaderList();
    void writeMainHeader();
    void writeStreamList(OutputStream &stream);
    void startPart();
    void closePart(bool last);
    void writePartIndex(OutputStream &stream);
    void writeOldIndex();
    std::uint32_t totalVideoFrames() const;

    std::shared_ptr<Storage> storage;
    RiffWriter out;
    std::vector<OutputStream> streams;
    std::vector<OldIndexEntry> oldIndex;
    bool headersLaidOut = false;
    bool finished = false;
    std::uint64_t headerListEnd = 0;
    std::uint64_t riffSizeOffset = 0;
    std::uint64_t riffStart = 0;
    std::uint64_t moviSizeOffset = 0;
    std::uint64_t moviStart = 0; // offset of the 'movi' form type
    std::size_t partCount = 0;
    std::uint32_t firstPartFrames = 0;
};

} // namespace vfw
