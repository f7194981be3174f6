/*
 * Finds one track's sample sizes and composition offsets by walking the box tree of an MP4 file.
 * readMoov loads the moov body into memory; the box helpers hand out views into that buffer, and
 * the table readers copy the numbers into vectors. Sizes and counts from the file are checked
 * against the bytes or samples at hand before use: a misfit in a table yields nullopt, one between
 * sibling boxes ends the walk.
 */
#include "media/mp4_sample_tables.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>

namespace media {
namespace {

// The largest moov box read: its tables hold a few bytes per sample.
constexpr std::uint64_t largestMoov = 512u << 20;

// A view that owns nothing: it is valid only while the buffer it points into lives.
struct Bytes
{
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
};

// Packs four letters the way bigEndian32 reads them from a file, so types compare as integers:
// "moov" is 0x6D6F6F76. The fifth character is the terminating zero.
constexpr std::uint32_t boxType(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16
        | std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

std::uint32_t bigEndian32(const std::uint8_t *at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8
        | std::uint32_t(at[3]);
}

std::uint64_t bigEndian64(const std::uint8_t *at)
{
    return std::uint64_t(bigEndian32(at)) << 32 | bigEndian32(at + 4);
}

// The bodies of the boxes of type `type` directly inside `within`, in their order; the walk
// stops at a box whose size does not fit.
std::vector<Bytes> childBoxes(Bytes within, std::uint32_t type)
{
    std::vector<Bytes> found;
    std::size_t at = 0;
    while (within.size - at >= 8) {
        std::uint64_t size = bigEndian32(within.data + at);
        std::size_t header = 8;
        // A 32-bit size of 1 announces a 64-bit size after the type; 0 means the box runs to the
        // end of its parent.
        if (size == 1) {
            if (within.size - at < 16)
                break;
            size = bigEndian64(within.data + at + 8);
            header = 16;
        } else if (size == 0) {
            size = within.size - at;
        }
        // A size counts its own header, so a smaller one would stall the walk or wrap the body
        // length. Passing this test also keeps at within the parent, which the unsigned
        // subtraction in the loop condition relies on.
        if (size < header || size > within.size - at)
            break;
        if (bigEndian32(within.data + at + 4) == type)
            found.push_back({within.data + at + header, std::size_t(size) - header});
        at += std::size_t(size);
    }
    return found;
}

std::optional<Bytes> childBox(Bytes within, std::uint32_t type)
{
    const std::vector<Bytes> found = childBoxes(within, type);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// Descends one level per type, taking the first match each time; once a level is missing, the rest
// of the path is skipped and the result is empty.
std::optional<Bytes> boxAt(Bytes within, std::initializer_list<std::uint32_t> path)
{
    std::optional<Bytes> box = within;
    for (std::uint32_t type : path)
        if (box)
            box = childBox(*box, type);
    return box;
}

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The body of the first top-level moov box, read whole; the others are skipped unread.
std::optional<std::vector<std::uint8_t>> readMoov(const std::string &path)
{
    const FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    for (;;) {
        std::uint8_t header[16];
        if (std::fread(header, 1, 8, file.get()) != 8)
            return std::nullopt;
        std::uint64_t size = bigEndian32(header);
        std::uint64_t headerSize = 8;
        if (size == 1) {
            if (std::fread(header + 8, 1, 8, file.get()) != 8)
                return std::nullopt;
            size = bigEndian64(header + 8);
            headerSize = 16;
        }
        const bool moov = bigEndian32(header + 4) == boxType("moov");
        if (size == 0 && !moov)
            return std::nullopt; // the last box, and it is not the moov
        if (size != 0 && size < headerSize)
            return std::nullopt;
        if (!moov) {
            // fseeko may move past the end of the file without failing; the next header read then
            // comes up short and ends the search.
            if (size - headerSize > std::uint64_t(INT64_MAX)
                || fseeko(file.get(), off_t(size - headerSize), SEEK_CUR) != 0)
                return std::nullopt;
            continue;
        }
        std::uint64_t bodySize = size - headerSize;
        // For a size of 0 the subtraction above has wrapped, so the body is measured from here to
        // the end of the file and the position put back for the read.
        if (size == 0) {
            const off_t start = ftello(file.get());
            if (start < 0 || fseeko(file.get(), 0, SEEK_END) != 0)
                return std::nullopt;
            bodySize = std::uint64_t(ftello(file.get()) - start);
            fseeko(file.get(), start, SEEK_SET);
        }
        // Checked before the vector is allocated, since the size comes straight from the file.
        if (bodySize > largestMoov)
            return std::nullopt;
        std::vector<std::uint8_t> body(bodySize);
        if (std::fread(body.data(), 1, body.size(), file.get()) != body.size())
            return std::nullopt;
        return body;
    }
}

std::optional<std::uint32_t> trackIdOf(Bytes trak)
{
    const std::optional<Bytes> tkhd = childBox(trak, boxType("tkhd"));
    if (!tkhd || tkhd->size < 1)
        return std::nullopt;
    // Version, flags, then the creation and modification times of 4 or 8 bytes each.
    const std::size_t at = tkhd->data[0] == 1 ? 20 : 12;
    if (tkhd->size < at + 4)
        return std::nullopt;
    return bigEndian32(tkhd->data + at);
}

std::optional<std::vector<std::uint32_t>> sampleSizes(Bytes stbl, std::size_t maxSamples)
{
    const std::optional<Bytes> stsz = childBox(stbl, boxType("stsz"));
    if (!stsz || stsz->size < 12)
        return std::nullopt;
    const std::uint32_t commonSize = bigEndian32(stsz->data + 4);
    const std::uint32_t count = bigEndian32(stsz->data + 8);
    // With a common size of 0, a table of 4 bytes per sample follows the 12 bytes of fixed fields:
    // a body of 24 bytes has room for (24 - 12) / 4 = 3 samples. With any other common size no
    // table backs the count, so maxSamples alone bounds the allocation.
    if (count > maxSamples || (commonSize == 0 && (stsz->size - 12) / 4 < count))
        return std::nullopt;
    std::vector<std::uint32_t> sizes(count, commonSize);
    if (commonSize == 0)
        for (std::uint32_t i = 0; i < count; ++i)
            sizes[i] = bigEndian32(stsz->data + 12 + 4 * std::size_t(i));
    return sizes;
}

// One offset per sample; none when the track has no ctts; nullopt when its counts do not add
// up to the samples.
std::optional<std::vector<std::int32_t>> compositionOffsets(Bytes stbl, std::size_t samples)
{
    const std::optional<Bytes> ctts = childBox(stbl, boxType("ctts"));
    if (!ctts)
        return std::vector<std::int32_t>();
    if (ctts->size < 8)
        return std::nullopt;
    const std::uint32_t entries = bigEndian32(ctts->data + 4);
    if ((ctts->size - 8) / 8 < entries)
        return std::nullopt;
    std::vector<std::int32_t> offsets;
    offsets.reserve(samples);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t *entry = ctts->data + 8 + 8 * std::size_t(i);
        const std::uint32_t count = bigEndian32(entry);
        // Signed in both versions, as libavformat reads them.
        const auto offset = std::int32_t(bigEndian32(entry + 4));
        // offsets never outgrows samples, so the subtraction cannot wrap, and a huge run is
        // refused before it is inserted. For 5 samples, the runs (2, 0) and (3, 512) expand to 0,
        // 0, 512, 512, 512.
        if (count > samples - offsets.size())
            return std::nullopt;
        offsets.insert(offsets.end(), count, offset);
    }
    if (offsets.size() != samples)
        return std::nullopt;
    return offsets;
}

} // namespace

std::optional<Mp4SampleTables> readMp4SampleTables(const std::string &path, std::uint32_t trackId,
                                                   std::size_t maxSamples)
{
    const std::optional<std::vector<std::uint8_t>> moov = readMoov(path);
    if (!moov)
        return std::nullopt;
    for (const Bytes &trak : childBoxes({moov->data(), moov->size()}, boxType("trak"))) {
        // A track without a readable tkhd gives nullopt, which differs from every id, so it is
        // passed over too.
        if (trackIdOf(trak) != trackId)
            continue;
        const std::optional<Bytes> stbl
            = boxAt(trak, {boxType("mdia"), boxType("minf"), boxType("stbl")});
        if (!stbl)
            return std::nullopt;
        Mp4SampleTables tables;
        std::optional<std::vector<std::uint32_t>> sizes = sampleSizes(*stbl, maxSamples);
        if (!sizes)
            return std::nullopt;
        std::optional<std::vector<std::int32_t>> offsets = compositionOffsets(*stbl, sizes->size());
        if (!offsets)
            return std::nullopt;
        tables.sizes = std::move(*sizes);
        tables.compositionOffsets = std::move(*offsets);
        return tables;
    }
    return std::nullopt;
}

} // namespace media
