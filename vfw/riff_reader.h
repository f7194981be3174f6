#pragma once

#include "vfw/avifile.h"
#include "vfw/storage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vfw {

// One chunk header read from a file: its id, the size it claims and where its data lies.
struct ChunkHeader
{
    FOURCC id = 0;
    std::uint32_t size = 0;
    std::uint64_t offset = 0; // of the header
    std::uint64_t dataOffset() const { return offset + 8; }
    std::uint64_t end() const { return dataOffset() + size; }
    std::uint64_t paddedEnd() const { return end() + (size & 1); }
};

// The chunk header at `offset` when it lies wholly before `limit`.
std::optional<ChunkHeader> readChunkHeader(const Storage &storage, std::uint64_t offset,
                                           std::uint64_t limit);

// The bytes of a chunk's data, at most `maxBytes`, and only when they are all in the file.
std::optional<std::vector<std::uint8_t>>
readChunkData(const Storage &storage, const ChunkHeader &chunk, std::uint32_t maxBytes);

// The RIFF form type of a file ("AVI ", "WAVE"), or 0.
FOURCC riffFormType(const Storage &storage);

} // namespace vfw
