/*
 * Writes an AVI file sample by sample, opening a further RIFF part when the current one would grow
 * past its limit. The first writeSample, or finish when there are no samples, lays out the
 * headers; from then on no stream can be added. Each sample goes to the output at once and is
 * remembered in the per-part entries, from which closePart writes the indexes. finish closes the
 * last part and writes the header list a second time in place, now with the real totals, so both
 * passes must take exactly the same number of bytes.
 */
#include "vfw/avi_writer.h"

#include "vfw/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace vfw {
namespace {

constexpr std::uint32_t AVIF_HASINDEX = 0x00000010;
constexpr std::uint32_t AVIF_ISINTERLEAVED = 0x00000100;
// Room in every stream header for the OpenDML super index: one entry per RIFF part.
constexpr std::uint32_t superIndexCapacity = 256;
// 24 bytes of fixed index fields and 16 per entry: 24 + 16 * 256 = 4120 bytes in each stream
// header, used or not.
constexpr std::uint32_t superIndexBytes = 24 + 16 * superIndexCapacity;
constexpr std::uint32_t extendedHeaderBytes = 248;

// Two digits hold numbers up to 99, which the limit in addStream ensures. Stream 12 with "wb"
// gives "12wb".
FOURCC streamChunkId(std::size_t number, const char (&suffix)[3])
{
    return mmioFOURCC(char('0' + number / 10), char('0' + number % 10), suffix[0], suffix[1]);
}

// The stream header stores its rectangle in 16-bit fields; larger values are held at the limit
// instead of wrapping.
std::int16_t clampShort(std::int32_t value)
{
    return std::int16_t(std::clamp<std::int32_t>(value, -32768, 32767));
}

} // namespace

AviWriter::AviWriter(std::shared_ptr<Storage> storage)
    : storage(storage)
    , out(storage)
{ }

// The StreamData handed back is the writer's own object, not a copy, so the caller sees chunks and
// length grow as samples are written.
HRESULT AviWriter::addStream(const AVISTREAMINFO &info, std::shared_ptr<StreamData> &stream)
{
    // Headers are laid out with the first sample; streams must all exist by then.
    if (headersLaidOut || finished)
        return AVIERR_UNSUPPORTED;
    // Chunk ids have two digits for the stream number.
    if (streams.size() >= 100)
        return AVIERR_BADPARAM;
    // Both are used as divisors when the main header is written.
    if (info.dwScale == 0 || info.dwRate == 0)
        return AVIERR_BADPARAM;
    auto data = std::make_shared<StreamData>();
    data->info = info;
    data->info.dwLength = 0;
    // writeStreamList takes the length of the name with strlen, which needs a terminator.
    data->info.szName[sizeof data->info.szName - 1] = 0;
    data->storage = storage;
    OutputStream output;
    output.data = data;
    streams.push_back(std::move(output));
    stream = std::move(data);
    return AVIERR_OK;
}

// May be called again after the first sample as long as the size stays the same: the new bytes
// reach the file when finish rewrites the header list.
HRESULT AviWriter::setFormat(std::size_t stream, const void *format, std::size_t size)
{
    if (stream >= streams.size() || finished)
        return AVIERR_BADHANDLE;
    std::vector<std::uint8_t> &current = streams[stream].data->format;
    // Once laid out the header list has a fixed size.
    if (headersLaidOut && size != current.size())
        return AVIERR_UNSUPPORTED;
    if (size > (1u << 20))
        return AVIERR_BADSIZE;
    const bool video = streams[stream].data->isVideo();
    // A video format must hold a whole BITMAPINFOHEADER, which layOutHeaders copies out; other
    // formats need the 14 bytes up to nBlockAlign.
    if ((video && size < sizeof(BITMAPINFOHEADER)) || (!video && size < 14))
        return AVIERR_BADFORMAT;
    const auto *bytes = static_cast<const std::uint8_t *>(format);
    current.assign(bytes, bytes + size);
    return AVIERR_OK;
}

HRESULT AviWriter::layOutHeaders()
{
    // All formats are checked before the first byte is written, so after this failure the caller
    // can set the format and try again.
    for (OutputStream &stream : streams) {
        if (stream.data->format.empty())
            return AVIERR_BADFORMAT;
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const StreamData &data = *streams[i].data;
        BITMAPINFOHEADER header;
        if (data.isVideo())
            std::memcpy(&header, data.format.data(), sizeof header);
        // Uncompressed video gets 'db' and any other non-audio stream 'dc'. header is filled only
        // for video, so isVideo must be tested before biCompression.
        streams[i].chunkId = data.info.fccType == streamtypeAUDIO ? streamChunkId(i, "wb")
            : data.isVideo() && header.biCompression == BI_RGB    ? streamChunkId(i, "db")
                                                                  : streamChunkId(i, "dc");
    }
    riffStart = 0;
    riffSizeOffset = out.beginList(fourccOf("RIFF"), fourccOf("AVI "));
    // Lengths and totals are still zero in this pass; it mainly reserves the space.
    writeHeaderList();
    headerListEnd = out.position();
    moviSizeOffset = out.beginList(fourccOf("LIST"), fourccOf("movi"));
    // Offset of the 'movi' form type, four bytes behind the list's size field. Both kinds of index
    // count their offsets from here.
    moviStart = moviSizeOffset + 4;
    partCount = 1;
    headersLaidOut = true;
    return out.good() ? AVIERR_OK : AVIERR_FILEWRITE;
}

// Runs once before the samples and once from finish. Anything whose size could differ between the
// two passes has to be reserved at full size the first time, or the samples behind it would be
// overwritten.
void AviWriter::writeHeaderList()
{
    const std::uint64_t hdrl = out.beginList(fourccOf("LIST"), fourccOf("hdrl"));
    writeMainHeader();
    for (OutputStream &stream : streams)
        writeStreamList(stream);
    const std::uint64_t odml = out.beginList(fourccOf("LIST"), fourccOf("odml"));
    const std::uint64_t dmlh = out.beginChunk(fourccOf("dmlh"));
    // Counts the frames of all RIFF parts, while the main header gives those of the first part
    // only.
    out.u32(totalVideoFrames()); // dwTotalFrames
    out.zeros(extendedHeaderBytes - 4); // dwFuture
    out.endChunk(dmlh);
    out.endChunk(odml);
    out.endChunk(hdrl);
}

// Takes the first video stream; a file without one reports 0.
std::uint32_t AviWriter::totalVideoFrames() const
{
    for (const OutputStream &stream : streams) {
        if (stream.data->isVideo())
            return std::uint32_t(stream.data->sampleCount());
    }
    return 0;
}

void AviWriter::writeMainHeader()
{
    const OutputStream *video = nullptr;
    std::uint32_t largest = 0;
    std::uint64_t bytesPerSecond = 0;
    for (const OutputStream &stream : streams) {
        const AVISTREAMINFO &info = stream.data->info;
        if (!video && stream.data->isVideo())
            video = &stream;
        largest = std::max(largest, stream.largestChunk);
        // An upper estimate, as if each sample were as big as the stream's largest chunk: 10010
        // bytes at 30000/1001 per second give 300000. The product needs 64 bits.
        bytesPerSecond += std::uint64_t(stream.largestChunk) * info.dwRate / info.dwScale;
    }
    const AVISTREAMINFO *info = video ? &video->data->info : nullptr;
    const std::uint64_t avih = out.beginChunk(fourccOf("avih"));
    // Rounded down: a scale of 1001 and a rate of 30000 give 33366 microseconds.
    out.u32(info ? std::uint32_t(1000000ull * info->dwScale / info->dwRate)
                 : 0); // dwMicroSecPerFrame
    out.u32(
        std::uint32_t(std::min<std::uint64_t>(bytesPerSecond, 0xFFFFFFFFu))); // dwMaxBytesPerSec
    out.u32(0); // dwPaddingGranularity
    out.u32(AVIF_HASINDEX | (streams.size() > 1 ? AVIF_ISINTERLEAVED : 0)); // dwFlags
    out.u32(partCount > 1 ? firstPartFrames : totalVideoFrames()); // dwTotalFrames
    out.u32(0); // dwInitialFrames
    out.u32(std::uint32_t(streams.size())); // dwStreams
    // Room for the 8-byte chunk header in front of the largest chunk.
    out.u32(largest + 8); // dwSuggestedBufferSize
    out.u32(info ? std::uint32_t(info->rcFrame.right - info->rcFrame.left) : 0); // dwWidth
    out.u32(info ? std::uint32_t(info->rcFrame.bottom - info->rcFrame.top) : 0); // dwHeight
    out.zeros(16); // dwReserved[4]
    out.endChunk(avih);
}

void AviWriter::writeStreamList(OutputStream &stream)
{
    const StreamData &data = *stream.data;
    const AVISTREAMINFO &info = data.info;
    const std::uint64_t strl = out.beginList(fourccOf("LIST"), fourccOf("strl"));

    const std::uint64_t strh = out.beginChunk(fourccOf("strh"));
    out.u32(info.fccType); // fccType
    out.u32(info.fccHandler); // fccHandler
    out.u32(info.dwFlags); // dwFlags
    out.u16(info.wPriority); // wPriority
    out.u16(info.wLanguage); // wLanguage
    out.u32(info.dwInitialFrames); // dwInitialFrames
    out.u32(info.dwScale); // dwScale
    out.u32(info.dwRate); // dwRate
    out.u32(info.dwStart); // dwStart
    out.u32(std::uint32_t(data.sampleCount())); // dwLength
    out.u32(std::max(info.dwSuggestedBufferSize, stream.largestChunk)); // dwSuggestedBufferSize
    out.u32(info.dwQuality); // dwQuality
    out.u32(info.dwSampleSize); // dwSampleSize
    out.i16(clampShort(info.rcFrame.left)); // rcFrame.left
    out.i16(clampShort(info.rcFrame.top)); // rcFrame.top
    out.i16(clampShort(info.rcFrame.right)); // rcFrame.right
    out.i16(clampShort(info.rcFrame.bottom)); // rcFrame.bottom
    out.endChunk(strh);

    const std::uint64_t strf = out.beginChunk(fourccOf("strf"));
    out.bytes(data.format.data(), data.format.size());
    out.endChunk(strf);

    // The size of this chunk depends on the name, so the name must not change length between the
    // two header passes.
    if (info.szName[0]) {
        const std::uint64_t strn = out.beginChunk(fourccOf("strn"));
        out.bytes(info.szName, std::strlen(info.szName) + 1);
        out.endChunk(strn);
    }

    // Reserved as JUNK; becomes the super index when the file grows past one RIFF part.
    const bool openDml = finished && partCount > 1;
    // Readers skip JUNK. Both forms have the same size, so the chunk can change its id in the
    // second pass without moving anything.
    const std::uint64_t indx = out.beginChunk(openDml ? fourccOf("indx") : fourccOf("JUNK"));
    if (openDml) {
        out.u16(4); // wLongsPerEntry
        out.u8(0); // bIndexSubType
        out.u8(0); // bIndexType: index of indexes
        out.u32(std::uint32_t(stream.partIndexes.size())); // nEntriesInUse
        out.u32(stream.chunkId); // dwChunkId
        out.zeros(12); // dwReserved[3]
        for (const auto &part : stream.partIndexes) {
            out.u64(part.offset); // qwOffset
            out.u32(part.size); // dwSize
            out.u32(part.duration); // dwDuration
        }
        // Unused entries are zeroed to keep the size fixed: with 3 parts, 24 + 48 + 16 * 253 is
        // again 4120.
        out.zeros(16 * (superIndexCapacity - stream.partIndexes.size()));
    } else {
        out.zeros(superIndexBytes);
    }
    out.endChunk(indx);
    out.endChunk(strl);
}

// Appends one sample, or for streams with a fixed sample size a block of whole samples. A negative
// start means the end of the stream.
HRESULT AviWriter::writeSample(std::size_t index, std::int64_t start, const void *data,
                               std::uint32_t size, bool key, std::int64_t &samplesWritten)
{
    samplesWritten = 0;
    if (index >= streams.size() || finished)
        return AVIERR_BADHANDLE;
    if (!headersLaidOut)
        if (const HRESULT result = layOutHeaders())
            return result;
    OutputStream &stream = streams[index];
    StreamData &streamData = *stream.data;
    const std::uint32_t sampleSize = streamData.fixedSampleSize();
    if (sampleSize && size % sampleSize)
        return AVIERR_BADSIZE;
    if (start < 0)
        start = streamData.sampleCount();
    // A gap is allowed only when samples vary in size, because there it can be filled with empty
    // chunks.
    if (start < streamData.sampleCount() || (start > streamData.sampleCount() && sampleSize))
        return AVIERR_UNSUPPORTED; // samples are only appended
    // One empty chunk for each skipped position, then the sample itself: with 3 samples present
    // and start 5, the sizes are 0, 0 and size.
    std::vector<std::uint32_t> sizes(std::size_t(start - streamData.sampleCount()), 0);
    sizes.push_back(size);

    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::uint32_t chunkSize = sizes[i];
        const std::uint64_t chunkBytes = 8 + std::uint64_t(chunkSize) + (chunkSize & 1);
        std::uint64_t indexBytes = 0;
        // Room the indexes would need if the part were closed right after this chunk: per stream 8
        // bytes of chunk header, 24 of index fields and 8 per entry, with one entry added for the
        // new chunk. The first part also carries the old index at 16 bytes per entry.
        for (const OutputStream &s : streams)
            indexBytes += 32 + 8 * (s.partEntries.size() + 1);
        if (partCount == 1)
            indexBytes += 16 * (oldIndex.size() + 1);
        // A part that holds no chunk yet takes the sample whatever its size; otherwise a very
        // large one would leave an empty part behind.
        const bool partHasData = out.position() > moviStart + 4;
        if (partHasData && out.position() - riffStart + chunkBytes + indexBytes > riffPartLimit()) {
            // The super index has no entry left for a further part.
            if (partCount >= superIndexCapacity)
                return AVIERR_FILEWRITE;
            closePart(false);
            startPart();
        }
        const bool real = i + 1 == sizes.size();
        // Sample chunks know their size up front: header and data go out in one write.
        const std::uint64_t offset = out.position();
        out.u32(stream.chunkId); // ckid
        out.u32(chunkSize); // ckSize
        if (real)
            out.bytes(data, chunkSize);
        if (chunkSize & 1)
            out.u8(0); // pad byte
        // Entries are recorded only after the flush has succeeded, so a failed chunk does not get
        // into an index.
        if (!out.flush())
            return AVIERR_FILEWRITE;
        const IndexEntry entry {offset, chunkSize, real ? key : false};
        stream.partEntries.push_back(entry);
        if (partCount == 1)
            oldIndex.push_back({std::uint32_t(index), entry});
        stream.largestChunk = std::max(stream.largestChunk, chunkSize);
        // The entry keeps the offset of the chunk header, but StreamData wants that of the data, 8
        // bytes on.
        streamData.addChunk({offset + 8, chunkSize, entry.key});
    }
    streamData.info.dwLength = std::uint32_t(streamData.sampleCount());
    // Fillers are not counted. With 4-byte samples, 400 bytes count as 100.
    samplesWritten = sampleSize ? size / sampleSize : 1;
    return AVIERR_OK;
}

// Later parts have no header list, only a 'movi' list, and are found through the super index.
void AviWriter::startPart()
{
    riffStart = out.position();
    riffSizeOffset = out.beginList(fourccOf("RIFF"), fourccOf("AVIX"));
    moviSizeOffset = out.beginList(fourccOf("LIST"), fourccOf("movi"));
    moviStart = moviSizeOffset + 4;
    ++partCount;
}

void AviWriter::closePart(bool last)
{
    // A file that stays in one part gets only the old index. As soon as a second part follows, the
    // first gets standard indexes too, since the super index must cover all parts. They are
    // written before the 'movi' list is closed and so lie inside it.
    if (!last || partCount > 1) {
        for (OutputStream &stream : streams)
            writePartIndex(stream);
    }
    out.endChunk(moviSizeOffset);
    if (partCount == 1) {
        writeOldIndex();
        // Taken at this moment the total covers the first part alone; the main header needs it
        // once there are more.
        firstPartFrames = totalVideoFrames();
    }
    out.endChunk(riffSizeOffset);
    for (OutputStream &stream : streams)
        stream.partEntries.clear();
}

// The stream must be an element of streams, because its number is worked out from its address.
void AviWriter::writePartIndex(OutputStream &stream)
{
    // A stream without chunks in this part gets neither an index nor a super index entry.
    if (stream.partEntries.empty())
        return;
    const std::uint32_t sampleSize = stream.data->fixedSampleSize();
    std::uint64_t duration = 0;
    const std::uint64_t offset = out.position();
    const std::uint8_t number = std::uint8_t(&stream - streams.data());
    const std::uint64_t ix
        = out.beginChunk(mmioFOURCC('i', 'x', char('0' + number / 10), char('0' + number % 10)));
    out.u16(2); // wLongsPerEntry
    out.u8(0); // bIndexSubType
    out.u8(1); // bIndexType: index of chunks
    out.u32(std::uint32_t(stream.partEntries.size())); // nEntriesInUse
    out.u32(stream.chunkId); // dwChunkId
    out.u64(moviStart); // qwBaseOffset
    out.u32(0); // dwReserved3
    for (const IndexEntry &entry : stream.partEntries) {
        // Points at the data, not the chunk header: the first chunk of a part, 4 bytes behind
        // moviStart, gets 12.
        out.u32(std::uint32_t(entry.offset + 8 - moviStart)); // dwOffset
        out.u32(entry.size | (entry.key ? 0 : 0x80000000u)); // dwSize, bit 31: not a key frame
        // Counted in samples, not chunks: 400 bytes of 4-byte samples add 100, a video frame adds
        // 1.
        duration += sampleSize ? entry.size / sampleSize : 1;
    }
    out.endChunk(ix);
    // The recorded size includes the index chunk's own header, as it is measured from the start of
    // the chunk.
    stream.partIndexes.push_back(
        {offset, std::uint32_t(out.position() - offset), std::uint32_t(duration)});
}

void AviWriter::writeOldIndex()
{
    const std::uint64_t idx1 = out.beginChunk(fourccOf("idx1"));
    for (const OldIndexEntry &item : oldIndex) {
        out.u32(streams[item.stream].chunkId); // ckid
        out.u32(item.entry.key ? AVIIF_KEYFRAME : 0); // dwFlags
        // Points at the chunk header, unlike the standard index, so the first chunk gets 4.
        out.u32(std::uint32_t(item.entry.offset - moviStart)); // dwChunkOffset
        out.u32(item.entry.size); // dwChunkLength
    }
    out.endChunk(idx1);
    // Only the first part has this index, and writeSample adds nothing to it later, so its memory
    // can go.
    oldIndex.clear();
    oldIndex.shrink_to_fit();
}

HRESULT AviWriter::finish()
{
    if (finished)
        return AVIERR_OK;
    // A file without samples still gets its headers and an empty 'movi' list.
    if (!headersLaidOut) {
        if (const HRESULT result = layOutHeaders())
            return result;
    }
    closePart(true);
    const std::uint64_t end = out.position();
    // Must be set before the header list is written again, because writeStreamList turns the JUNK
    // chunk into the super index only when it is set.
    finished = true;
    out.seek(12); // the header list, now with the totals
    writeHeaderList();
    // A header list of another length would run into the 'movi' list or leave a gap before it, so
    // this is reported as a write failure.
    const bool sameSize = out.position() == headerListEnd;
    // Back to the end of the last part, which is also where the storage is cut off.
    out.seek(end);
    if (!out.flush() || !sameSize || !storage->truncate(end))
        return AVIERR_FILEWRITE;
    return AVIERR_OK;
}

} // namespace vfw
