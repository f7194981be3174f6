/*
 * Gathers small RIFF fields in a buffer and writes them out in runs. The buffer holds the bytes
 * that belong at bufferStart, so position() is right before and after a flush. A failed write only
 * clears ok and the offsets move on regardless, so a caller learns of it from flush() or good().
 */
#include "vfw/riff_writer.h"

#include <algorithm>
#include <cstring>

namespace vfw {
namespace {

constexpr std::size_t bufferLimit = 1u << 16;

} // namespace

RiffWriter::RiffWriter(std::shared_ptr<Storage> storage)
    : storage(std::move(storage))
{
    buffer.reserve(bufferLimit);
}

void RiffWriter::seek(std::uint64_t offset)
{
    flush();
    bufferStart = offset;
}

bool RiffWriter::flush()
{
    if (!buffer.empty()) {
        // The write stands before the && so that it is still tried after an earlier failure, while
        // ok can never turn true again.
        ok = storage->writeAt(bufferStart, buffer.data(), buffer.size()) && ok;
        bufferStart += buffer.size();
        buffer.clear();
    }
    return ok;
}

void RiffWriter::bytes(const void *data, std::size_t count)
{
    const auto *in = static_cast<const std::uint8_t *>(data);
    if (buffer.size() + count <= bufferLimit) {
        buffer.insert(buffer.end(), in, in + count);
        return;
    }
    // Large blocks (frames) go straight to the file, with what is buffered before them.
    ok = storage->writeAt(bufferStart, buffer.data(), buffer.size(), in, count) && ok;
    bufferStart += buffer.size() + count;
    buffer.clear();
}

void RiffWriter::zeros(std::size_t count)
{
    static const std::uint8_t none[4096] = {};
    while (count > 0) {
        const std::size_t step = std::min(count, sizeof none);
        bytes(none, step);
        count -= step;
    }
}

std::uint64_t RiffWriter::beginChunk(FOURCC id)
{
    u32(id);
    const std::uint64_t sizeOffset = position();
    u32(0); // patched by endChunk
    return sizeOffset;
}

std::uint64_t RiffWriter::beginList(FOURCC id, FOURCC form)
{
    const std::uint64_t sizeOffset = beginChunk(id);
    u32(form);
    return sizeOffset;
}

void RiffWriter::endChunk(std::uint64_t sizeOffset)
{
    // Leaves out the size field itself: begun at 4 and ended at position 15, the chunk has size 7.
    // The pad byte that follows is not counted.
    const std::uint64_t size = position() - sizeOffset - 4;
    if (size & 1)
        u8(0);
    patchU32(sizeOffset, std::uint32_t(size));
}

void RiffWriter::patchU32(std::uint64_t offset, std::uint32_t value)
{
    // A field already written, even in part, needs the flush below first; otherwise old buffered
    // bytes would later overwrite the patch.
    if (offset >= bufferStart && offset + 4 <= position()) {
        std::memcpy(buffer.data() + (offset - bufferStart), &value, 4);
        return;
    }
    flush();
    ok = storage->writeAt(offset, &value, 4) && ok;
}

} // namespace vfw
