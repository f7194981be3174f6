/*
 * Reads chunk headers, chunk data and the form type of a RIFF file at explicit offsets, and
 * answers with an empty optional or 0 when the bytes are not there or do not fit the limits given.
 */
#include "vfw/riff_reader.h"

#include "vfw/byte_reader.h"

namespace vfw {

std::optional<ChunkHeader> readChunkHeader(const Storage &storage, std::uint64_t offset,
                                           std::uint64_t limit)
{
    std::uint8_t bytes[8];
    // Comparing offset with limit first keeps the unsigned subtraction from wrapping. With limit
    // 100, offset 92 passes and 93 fails.
    if (offset > limit || limit - offset < 8 || !storage.readAt(offset, bytes, 8))
        return std::nullopt;
    ByteReader reader(bytes, 8);
    ChunkHeader chunk;
    chunk.id = reader.u32();
    chunk.size = reader.u32();
    chunk.offset = offset;
    return chunk;
}

std::optional<std::vector<std::uint8_t>>
readChunkData(const Storage &storage, const ChunkHeader &chunk, std::uint32_t maxBytes)
{
    // Checked against the file before allocating: a size field alone never sizes a buffer.
    if (chunk.size > maxBytes || chunk.end() > storage.size())
        return std::nullopt;
    std::vector<std::uint8_t> data(chunk.size);
    if (!storage.readAt(chunk.dataOffset(), data.data(), data.size()))
        return std::nullopt;
    return data;
}

FOURCC riffFormType(const Storage &storage)
{
    std::uint8_t bytes[12];
    if (!storage.readAt(0, bytes, sizeof bytes))
        return 0;
    ByteReader reader(bytes, sizeof bytes);
    if (reader.u32() != fourccOf("RIFF"))
        return 0;
    // Steps over the size field, which is not compared with the file's length.
    reader.u32();
    return reader.u32();
}

} // namespace vfw
