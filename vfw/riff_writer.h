#pragma once

#include "vfw/avifile.h"
#include "vfw/storage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vfw {

// Sequential RIFF output. Chunks are written as beginChunk/endChunk pairs: beginChunk returns
// the offset of the size field that endChunk patches once the data is known.
class RiffWriter
{
public:
    explicit RiffWriter(std::shared_ptr<Storage> storage);

    std::uint64_t position() const { return bufferStart + buffer.size(); }
    // Flushes and continues writing at `offset`.
    void seek(std::uint64_t offset);
    bool flush();
    // False once any write has failed.
    bool good() const { return ok; }

    void bytes(const void *data, std::size_t count);
    void zeros(std::size_t count);
    void u8(std::uint8_t value) { bytes(&value, 1); }
    void u16(std::uint16_t value) { bytes(&value, 2); }
    void u32(std::uint32_t value) { bytes(&value, 4); }
    void u64(std::uint64_t value) { bytes(&value, 8); }
    void i16(std::int16_t value) { bytes(&value, 2); }

    std::uint64_t beginChunk(FOURCC id);
    // A "LIST" or "RIFF" chunk with its form type.
    std::uint64_t beginList(FOURCC id, FOURCC form);
    void endChunk(std::uint64_t sizeOffset);
    void patchU32(std::uint64_t offset, std::uint32_t value);

private:
    std::shared_ptr<Storage> storage;
    std::vector<std::uint8_t> buffer;
    std::uint64_t bufferStart = 0;
    bool ok = true;
};

} // namespace vfw
