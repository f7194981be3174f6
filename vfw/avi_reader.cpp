/*
 * Turns a RIFF file held in a Storage into StreamData objects that know their format and where
 * their samples lie. readAviFile first gathers a Layout from the top-level chunks, then fills the
 * chunk lists from the super indexes, or failing those from idx1, or failing that by walking the
 * movi lists. The steps write through the shared StreamData pointers in Layout, even where the
 * Layout is const. A stream's place in Layout::streams is the number its chunk ids carry, so the
 * order of that vector must not change. Lengths and buffer sizes are set last, from the chunks
 * found.
 */
#include "vfw/avi_reader.h"

#include "vfw/byte_reader.h"
#include "vfw/riff_reader.h"

#include <algorithm>
#include <cstring>

namespace vfw {
namespace {

// Header lists larger than this are not AVI headers.
constexpr std::uint32_t maxHeaderBytes = 16u << 20;
// The largest value a 32-bit chunk size can hold, so an index is not refused for its size by this
// limit; readStandardIndex has its budget for that.
constexpr std::uint32_t maxIndexBytes = 0xFFFFFFFFu;
constexpr std::uint8_t indexOfIndexes = 0;
constexpr std::uint8_t indexOfChunks = 1;

// Both offsets are absolute file positions. The first chunk of the list starts at begin + 4,
// behind the form type.
struct MoviList
{
    std::uint64_t begin = 0; // offset of the 'movi' form type
    std::uint64_t end = 0;
};

// One entry for each 'strl' list, including those of skipped types, which keep their place so that
// later streams keep their numbers.
struct FileStream
{
    std::shared_ptr<StreamData> data; // null for skipped stream types
    // Body of the 'indx' chunk without its 8-byte header, kept raw until the whole layout is
    // known; empty when the stream has none.
    std::vector<std::uint8_t> superIndex;
};

struct Layout
{
    std::vector<FileStream> streams;
    std::vector<MoviList> movis;
    // Taken from the first RIFF part only; when that part holds several, the last one found stays.
    std::optional<ChunkHeader> idx1;
};

// Two ASCII digits at the start of a chunk id give its stream number.
int streamNumberOf(FOURCC id)
{
    // The first character of an id is its lowest byte: "01wb" gives high 0 and low 1, so stream 1.
    // Anything but two digits gives -1, which callers must test before indexing.
    const int high = int(id & 0xFF) - '0';
    const int low = int((id >> 8) & 0xFF) - '0';
    if (high < 0 || high > 9 || low < 0 || low > 9)
        return -1;
    return high * 10 + low;
}

bool isSampleChunk(FOURCC id)
{
    // Only the last two characters count: 'db' and 'dc' are video chunks, 'wb' is audio. Index
    // chunks such as 'ix00' and 'JUNK' fail here.
    const char a = char((id >> 16) & 0xFF), b = char((id >> 24) & 0xFF);
    return (a == 'd' && (b == 'b' || b == 'c')) || (a == 'w' && b == 'b');
}

// The fields up to dwSampleSize take 48 bytes, the least that readStreamList accepts, and the
// frame rectangle takes 8 more. A header without the rectangle makes the reader fail at the end,
// and the rectangle is then emptied rather than left half read.
void readStreamHeader(const std::vector<std::uint8_t> &bytes, AVISTREAMINFO &info)
{
    ByteReader r(bytes.data(), bytes.size());
    info.fccType = r.u32();
    info.fccHandler = r.u32();
    info.dwFlags = r.u32();
    info.wPriority = r.u16();
    info.wLanguage = r.u16();
    info.dwInitialFrames = r.u32();
    info.dwScale = r.u32();
    info.dwRate = r.u32();
    info.dwStart = r.u32();
    info.dwLength = r.u32();
    info.dwSuggestedBufferSize = r.u32();
    info.dwQuality = r.u32();
    info.dwSampleSize = r.u32();
    info.rcFrame.left = r.i16();
    info.rcFrame.top = r.i16();
    info.rcFrame.right = r.i16();
    info.rcFrame.bottom = r.i16();
    if (!r.good())
        info.rcFrame = {};
}

// Takes the list body starting at the form type 'strl'. Chunks may come in any order, as the
// checks that need both header and format wait until the walk is over.
HRESULT readStreamList(const std::vector<std::uint8_t> &list, FileStream &stream)
{
    auto data = std::make_shared<StreamData>();
    bool haveHeader = false, haveFormat = false;
    std::size_t at = 4;
    while (at + 8 <= list.size()) {
        ByteReader r(list.data() + at, 8);
        const FOURCC id = r.u32();
        const std::uint32_t size = r.u32();
        // The loop condition guarantees at + 8 <= list.size(), so the subtraction cannot wrap. A
        // chunk that claims more than is left ends the walk, and what was read before it still
        // counts.
        if (size > list.size() - at - 8)
            break;
        std::vector<std::uint8_t> body(list.begin() + std::ptrdiff_t(at + 8),
                                       list.begin() + std::ptrdiff_t(at + 8 + size));
        if (id == fourccOf("strh") && size >= 48) {
            readStreamHeader(body, data->info);
            haveHeader = true;
        } else if (id == fourccOf("strf")) {
            data->format = std::move(body);
            haveFormat = true;
        } else if (id == fourccOf("strn")) {
            // A longer name is cut to leave room for the terminator.
            const std::size_t length = std::min<std::size_t>(size, sizeof data->info.szName - 1);
            std::memcpy(data->info.szName, list.data() + at + 8, length);
            data->info.szName[length] = 0;
        } else if (id == fourccOf("indx")) {
            stream.superIndex = std::move(body);
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + std::size_t(size) + (size & 1);
    }
    if (!haveHeader || !haveFormat)
        return AVIERR_BADFORMAT;
    data->info.szName[sizeof data->info.szName - 1] = 0;
    if (data->isVideo()) {
        if (data->format.size() < sizeof(BITMAPINFOHEADER))
            return AVIERR_BADFORMAT;
        BITMAPINFOHEADER header;
        std::memcpy(&header, data->format.data(), sizeof header);
        // An empty rectangle is replaced by the picture size from the format. biHeight is negative
        // for top-down pictures, hence the absolute value.
        if (data->info.rcFrame.right <= data->info.rcFrame.left
            || data->info.rcFrame.bottom <= data->info.rcFrame.top)
            data->info.rcFrame = {0, 0, header.biWidth, std::abs(header.biHeight)};
    } else if (data->info.fccType == streamtypeAUDIO) {
        // 14 bytes reach to the end of nBlockAlign, the last field needed for splitting audio into
        // samples.
        if (data->format.size() < 14)
            return AVIERR_BADFORMAT;
        // A plain PCM format (16 bytes) is handed out as a whole WAVEFORMATEX.
        if (data->format.size() < sizeof(WAVEFORMATEX))
            data->format.resize(sizeof(WAVEFORMATEX), 0);
        WAVEFORMATEX wave;
        std::memcpy(&wave, data->format.data(), sizeof wave);
        // PCM has fixed-size samples, so a zero in the header is filled in from the format: 16-bit
        // stereo gets 4 bytes per sample.
        if (data->info.dwSampleSize == 0 && wave.wFormatTag == WAVE_FORMAT_PCM)
            data->info.dwSampleSize = wave.nBlockAlign;
    } else {
        // The StreamData is dropped and stream.data stays null, which every later step checks.
        return AVIERR_OK; // skipped stream type
    }
    // The header's length is not used: readAviFile sets it from the chunks found, and attaches the
    // storage there too.
    data->info.dwLength = 0;
    data->storage = nullptr;
    stream.data = std::move(data);
    return AVIERR_OK;
}

// One stream list that cannot be read fails the whole file, since leaving it out would shift the
// numbers of the streams behind it.
HRESULT readHeaderList(const std::vector<std::uint8_t> &hdrl, Layout &layout)
{
    std::size_t at = 4;
    while (at + 8 <= hdrl.size()) {
        // The form type is read along with the chunk header, but a chunk header in the last 8
        // bytes has none behind it, so the view is cut to what is there.
        ByteReader r(hdrl.data() + at, std::min<std::size_t>(12, hdrl.size() - at));
        const FOURCC id = r.u32();
        const std::uint32_t size = r.u32();
        const FOURCC form = r.u32();
        if (size > hdrl.size() - at - 8)
            break;
        if (id == fourccOf("LIST") && form == fourccOf("strl")) {
            const std::vector<std::uint8_t> list(hdrl.begin() + std::ptrdiff_t(at + 8),
                                                 hdrl.begin() + std::ptrdiff_t(at + 8 + size));
            FileStream stream;
            if (const HRESULT result = readStreamList(list, stream))
                return result;
            layout.streams.push_back(std::move(stream));
        }
        at += 8 + std::size_t(size) + (size & 1);
    }
    return layout.streams.empty() ? AVIERR_BADFORMAT : AVIERR_OK;
}

// Walks the top-level chunks of every RIFF part.
HRESULT readLayout(const Storage &storage, Layout &layout)
{
    bool haveHeaders = false;
    std::uint64_t partOffset = 0;
    while (auto part = readChunkHeader(storage, partOffset, storage.size())) {
        std::uint8_t formBytes[4];
        if (part->id != fourccOf("RIFF") || !storage.readAt(part->dataOffset(), formBytes, 4))
            break;
        const FOURCC form = ByteReader(formBytes, 4).u32();
        // The first part must be 'AVI ' and the later ones 'AVIX'; anything else ends the walk,
        // keeping the parts already read.
        if (form != (partOffset == 0 ? fourccOf("AVI ") : fourccOf("AVIX")))
            break;
        // A part that claims to reach past the end of the file is cut there, so a recording that
        // broke off can still be walked.
        const std::uint64_t partEnd = std::min(part->end(), storage.size());
        std::uint64_t at = part->dataOffset() + 4;
        while (auto chunk = readChunkHeader(storage, at, partEnd)) {
            // Zeros for chunks that are not lists, so that listForm matches no form type.
            std::uint8_t listBytes[4] = {};
            const bool isList = chunk->id == fourccOf("LIST") && chunk->size >= 4
                && storage.readAt(chunk->dataOffset(), listBytes, 4);
            const FOURCC listForm = ByteReader(listBytes, 4).u32();
            if (isList && listForm == fourccOf("hdrl") && !haveHeaders) {
                auto hdrl = readChunkData(storage, *chunk, maxHeaderBytes);
                if (!hdrl)
                    return AVIERR_BADFORMAT;
                if (const HRESULT result = readHeaderList(*hdrl, layout))
                    return result;
                haveHeaders = true;
            } else if (isList && listForm == fourccOf("movi")) {
                layout.movis.push_back({chunk->dataOffset(), std::min(chunk->end(), partEnd)});
            } else if (chunk->id == fourccOf("idx1") && partOffset == 0) {
                layout.idx1 = chunk;
            }
            // Without progress the same chunk would be read forever, so the walk of this part
            // stops.
            if (chunk->paddedEnd() <= at)
                break;
            at = chunk->paddedEnd();
        }
        partOffset = part->paddedEnd();
        if (partOffset <= part->offset)
            break;
    }
    if (!haveHeaders)
        return AVIERR_BADFORMAT;
    return AVIERR_OK;
}

// Every real chunk takes at least its 8-byte header: indexes that claim more entries than
// that (overlapping or repeated index chunks) are not followed any further.
bool indexFull(const Storage &storage, const StreamData &stream)
{
    // For example, a 4096-byte file allows at most 512 entries per stream.
    return stream.chunks.size() >= storage.size() / 8;
}

// Adds a chunk found by an index when its data lies wholly inside the file.
void addIndexed(const Storage &storage, StreamData &stream, std::uint64_t dataOffset,
                std::uint32_t size, bool key)
{
    // The size is compared with what is left behind the offset, because the sum of offset and size
    // could wrap around.
    if (dataOffset > storage.size() || size > storage.size() - dataOffset)
        return;
    stream.addChunk({dataOffset, size, key});
}

// `budget`: bytes of index chunks still to be read; real ones never overlap, so all of them
// together are smaller than the file.
bool readStandardIndex(const Storage &storage, std::uint64_t offset, StreamData &stream,
                       std::uint64_t &budget)
{
    const auto chunk = readChunkHeader(storage, offset, storage.size());
    if (!chunk || chunk->size > budget)
        return false;
    budget -= chunk->size;
    const auto bytes = readChunkData(storage, *chunk, maxIndexBytes);
    if (!bytes)
        return false;
    ByteReader r(bytes->data(), bytes->size());
    const std::uint16_t longsPerEntry = r.u16();
    r.u8(); // bIndexSubType
    const std::uint8_t type = r.u8();
    const std::uint32_t entries = r.u32();
    r.u32(); // dwChunkId
    const std::uint64_t base = r.u64();
    r.u32(); // dwReserved3
    // An entry needs at least an offset and a size, two 32-bit values. The same bound keeps the
    // skip below from going negative.
    if (!r.good() || type != indexOfChunks || longsPerEntry < 2)
        return false;
    for (std::uint32_t i = 0; i < entries && r.remaining() >= longsPerEntry * 4u; ++i) {
        if (indexFull(storage, stream))
            return false;
        const std::uint32_t relative = r.u32();
        const std::uint32_t size = r.u32();
        r.skip((longsPerEntry - 2) * 4u);
        // Bit 31 of the size marks a frame that is not a key frame: 0x80000010 is 16 bytes, not
        // key. The offsets point at the data itself, so no 8 is added as in readOldIndex.
        addIndexed(storage, stream, base + relative, size & 0x7FFFFFFFu, !(size & 0x80000000u));
    }
    return true;
}

// Reads the standard index each entry points at, in file order of the entries, and so joins the
// chunks of all RIFF parts. True when at least one of those indexes could be read.
bool readSuperIndex(const Storage &storage, const std::vector<std::uint8_t> &indx,
                    StreamData &stream)
{
    ByteReader r(indx.data(), indx.size());
    const std::uint16_t longsPerEntry = r.u16();
    r.u8(); // bIndexSubType
    const std::uint8_t type = r.u8();
    const std::uint32_t entries = r.u32();
    r.skip(16); // dwChunkId, dwReserved[3]
    if (!r.good() || type != indexOfIndexes || longsPerEntry < 4)
        return false;
    bool any = false;
    // Shared by all entries, so a super index that names one big index chunk again and again soon
    // runs out.
    std::uint64_t budget = storage.size();
    for (std::uint32_t i = 0; i < entries && r.remaining() >= longsPerEntry * 4u; ++i) {
        const std::uint64_t offset = r.u64();
        // The 64-bit offset already took two of the entry's 32-bit values; with the usual four, 8
        // bytes are left to skip.
        r.skip((longsPerEntry - 2) * 4u); // dwSize, dwDuration
        // The call stands left of the || so that the remaining parts are read even after one has
        // succeeded.
        any = readStandardIndex(storage, offset, stream, budget) || any;
    }
    return any;
}

// The caller must have checked that layout.idx1 is set.
void readOldIndex(const Storage &storage, const Layout &layout)
{
    const auto bytes = readChunkData(storage, *layout.idx1, maxIndexBytes);
    if (!bytes || layout.movis.empty())
        return;
    const std::uint64_t movi = layout.movis.front().begin;
    ByteReader r(bytes->data(), bytes->size());
    std::optional<std::uint64_t> base;
    while (r.remaining() >= 16) {
        const FOURCC id = r.u32();
        const std::uint32_t flags = r.u32();
        const std::uint32_t offset = r.u32();
        const std::uint32_t size = r.u32();
        const int number = streamNumberOf(id);
        // Entries for lists such as 'rec ' and for unknown streams are passed over; their 16 bytes
        // are already consumed.
        if ((flags & AVIIF_LIST) || !isSampleChunk(id) || number < 0
            || std::size_t(number) >= layout.streams.size())
            continue;
        if (!base) {
            // Offsets count from the 'movi' form type, or in some writers from the file start.
            const auto relative = readChunkHeader(storage, movi + offset, storage.size());
            // Settled once, by the first usable entry, and kept for the rest. With 'movi' at 2000
            // and an offset of 4, a chunk with the same id at 2004 means offsets count from 2000,
            // and the data starts at 2000 + 4 + 8 = 2012.
            base = relative && relative->id == id ? movi : 0;
        }
        auto &stream = layout.streams[std::size_t(number)].data;
        if (stream && !indexFull(storage, *stream))
            addIndexed(storage, *stream, *base + offset + 8, size, flags & AVIIF_KEYFRAME);
    }
}

// Adds sample chunks in file order between two absolute offsets, `at` being a chunk header.
void scanMoviRange(const Storage &storage, const Layout &layout, std::uint64_t at,
                   std::uint64_t end, int depth)
{
    while (auto chunk = readChunkHeader(storage, at, end)) {
        if (chunk->end() > end)
            return; // a cut-off chunk ends the readable part
        // Samples may be grouped in nested lists. Two levels are entered, and deeper lists are
        // stepped over, which bounds the recursion.
        if (chunk->id == fourccOf("LIST") && depth < 2) {
            scanMoviRange(storage, layout, chunk->dataOffset() + 4, chunk->end(), depth + 1);
        } else if (isSampleChunk(chunk->id)) {
            const int number = streamNumberOf(chunk->id);
            if (number >= 0 && std::size_t(number) < layout.streams.size())
                if (auto &stream = layout.streams[std::size_t(number)].data) {
                    // Without an index only uncompressed frames are known to stand alone.
                    BITMAPINFOHEADER header;
                    if (stream->isVideo())
                        std::memcpy(&header, stream->format.data(), sizeof header);
                    // The order of the tests matters: header is filled only for video. Its copy is
                    // in bounds because readStreamList refuses video formats shorter than a
                    // BITMAPINFOHEADER.
                    const bool key = !stream->isVideo() || stream->chunks.empty()
                        || header.biCompression == BI_RGB;
                    stream->addChunk({chunk->dataOffset(), chunk->size, key});
                }
        }
        at = chunk->paddedEnd();
    }
}

} // namespace

HRESULT readAviFile(const std::shared_ptr<Storage> &storage,
                    std::vector<std::shared_ptr<StreamData>> &streams)
{
    Layout layout;
    if (const HRESULT result = readLayout(*storage, layout))
        return result;

    bool indexed = false;
    for (FileStream &stream : layout.streams) {
        // The call comes first in the || so that every stream gets its super index read, not just
        // the first.
        if (stream.data && !stream.superIndex.empty())
            indexed = readSuperIndex(*storage, stream.superIndex, *stream.data) || indexed;
    }
    if (!indexed && layout.idx1) {
        readOldIndex(*storage, layout);
        for (const FileStream &stream : layout.streams)
            indexed = indexed || (stream.data && !stream.data->chunks.empty());
    }
    if (!indexed) {
        for (FileStream &stream : layout.streams) {
            if (stream.data) {
                // Entries left by an index that failed would otherwise appear twice once the scan
                // adds the same chunks. chunkStart goes back to its single leading zero.
                stream.data->chunks.clear();
                stream.data->chunkStart = {0};
            }
        }
        for (const MoviList &movi : layout.movis)
            scanMoviRange(*storage, layout, movi.begin + 4, movi.end, 0);
    }

    for (FileStream &stream : layout.streams) {
        if (!stream.data)
            continue;
        StreamData &data = *stream.data;
        data.storage = storage;
        // The count is 64-bit; it is capped to stay positive for callers that hold lengths in a
        // signed 32-bit value.
        data.info.dwLength = std::uint32_t(std::min<std::int64_t>(data.sampleCount(), 0x7FFFFFFF));
        std::uint32_t largest = 0;
        for (const SampleChunk &chunk : data.chunks)
            largest = std::max(largest, chunk.size);
        // The header's value is only raised, so a buffer of this size holds the largest chunk.
        data.info.dwSuggestedBufferSize = std::max(data.info.dwSuggestedBufferSize, largest);
        streams.push_back(stream.data);
    }
    return streams.empty() ? AVIERR_NODATA : AVIERR_OK;
}

} // namespace vfw
