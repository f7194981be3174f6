/*
 * Implements the AVIFile-style calls on reference-counted file and stream handles. Opening picks a
 * reader that fills the file's stream list, or attaches an AviWriter that later stream calls feed.
 * Each stream handle made from a file holds a reference on it, so the file is deleted, and a
 * written one finished, only after its streams are released too. Stream data is shared between
 * handles, and callers' sample numbers are shifted by dwStart before they reach it. Failures come
 * back as result codes, with failed allocations turned into AVIERR_MEMORY where handles are made
 * or data is written.
 */
#include "vfw/avifile.h"

#include "vfw/avi_reader.h"
#include "vfw/handles.h"
#include "vfw/media_file.h"
#include "vfw/riff_reader.h"
#include "vfw/wave_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

namespace vfw {
namespace {

// One setting for the whole process, not one per file.
std::uint64_t partLimit = defaultRiffPartLimit;

std::string lowerExtension(const char *fileName)
{
    std::string extension = std::filesystem::path(fileName).extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative char values,
    // which bytes above 127 can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

enum class Handler { None, Avi, Wave };

// The extension wins over the content: a file named .avi goes to the AVI reader whatever it holds.
// The RIFF form type is looked at only for other names, so an AVI file called clip.tmp is still
// recognised.
Handler readHandlerFor(const char *fileName, const Storage &storage)
{
    const std::string extension = lowerExtension(fileName);
    if (extension == ".avi")
        return Handler::Avi;
    if (extension == ".wav")
        return Handler::Wave;
    const FOURCC form = riffFormType(storage);
    if (form == mmioFOURCC('A', 'V', 'I', ' '))
        return Handler::Avi;
    if (form == mmioFOURCC('W', 'A', 'V', 'E'))
        return Handler::Wave;
    return Handler::None;
}

HRESULT openForReading(AviFile &file, const char *fileName)
{
    auto storage = Storage::open(fileName, Storage::Mode::Read);
    if (!storage)
        return AVIERR_FILEOPEN;
    switch (readHandlerFor(fileName, *storage)) {
    case Handler::Avi:
        return readAviFile(storage, file.streams);
    case Handler::Wave: {
        std::shared_ptr<StreamData> stream;
        const HRESULT result = readWaveFile(storage, stream);
        if (result == AVIERR_OK)
            file.streams.push_back(stream);
        return result;
    }
    case Handler::None:
        break;
    }
    // Neither AVI nor WAVE by name or content: the general media reader takes the file by its
    // name, not through the storage opened above.
    return readMediaFile(fileName, file.streams);
}

HRESULT openForWriting(AviFile &file, const char *fileName, unsigned mode)
{
    // Only new AVI files are written; there is no WAVE writer.
    if (lowerExtension(fileName) == ".wav")
        return REGDB_E_CLASSNOTREG;
    // This refusal, like the one above, comes before the storage is opened in Create mode, so a
    // rejected call leaves an existing file as it was.
    if (!(mode & OF_CREATE))
        return AVIERR_UNSUPPORTED;
    auto storage = Storage::open(fileName, Storage::Mode::Create);
    if (!storage)
        return AVIERR_FILEOPEN;
    file.writer = std::make_unique<AviWriter>(storage);
    return AVIERR_OK;
}

// The handle takes its own reference on the file, which keeps the file alive after the caller
// releases it. A null file makes a free-standing stream. writerIndex is the stream's number in the
// file's writer.
PAVISTREAM newStream(PAVIFILE file, std::shared_ptr<StreamData> data, std::size_t writerIndex)
{
    auto *stream = new AviStream;
    stream->file = file;
    stream->data = std::move(data);
    stream->writerIndex = writerIndex;
    if (file)
        AVIFileAddRef(file);
    return stream;
}

// Gives up one reference; the last one runs `finish` and deletes the object.
template <typename Handle, typename Finish>
unsigned long dropReference(Handle *handle, Finish finish)
{
    if (!handle)
        return 0;
    const unsigned long left = --handle->references;
    if (left == 0) {
        // finish runs before the delete because it still needs the object's members, such as the
        // writer or the file pointer.
        finish(*handle);
        delete handle;
    }
    return left;
}

// Conversions work on the exact value in 128 bits (a sample, a 32-bit field and 1000 need
// at most 106) and hold a result that does not fit a long at the end of its range.
long saturatedLong(__int128 value)
{
    return long(std::clamp<__int128>(value, std::numeric_limits<long>::min(),
                                     std::numeric_limits<long>::max()));
}

// Sample numbers seen by callers start at the stream's dwStart.
std::int64_t localSample(PAVISTREAM stream, long sample)
{
    // With dwStart 10, the caller's sample 12 is local sample 2, and sample 7 becomes -3.
    return saturatedLong(__int128(sample) - stream->data->info.dwStart);
}

} // namespace

void setRiffPartLimit(std::uint64_t bytes)
{
    // A limit of 0 is raised to 1.
    partLimit = std::max<std::uint64_t>(bytes, 1);
}

std::uint64_t riffPartLimit()
{
    return partLimit;
}

void AVIFileInit() { }

void AVIFileExit() { }

HRESULT AVIFileOpen(PAVIFILE *file, const char *fileName, unsigned mode, const void *handler)
{
    if (!file)
        return AVIERR_BADPARAM;
    *file = nullptr;
    if (!fileName || handler)
        return AVIERR_BADPARAM;
    try {
        // The unique_ptr owns the file until everything has succeeded, so an error or a failed
        // allocation frees it and the caller's pointer stays null.
        auto opened = std::make_unique<AviFile>();
        // OF_READ is 0 and cannot be tested as a bit, so the mask asks for either write bit.
        // OF_CREATE without one of them still opens for reading.
        const HRESULT result = mode & (OF_WRITE | OF_READWRITE)
            ? openForWriting(*opened, fileName, mode)
            : openForReading(*opened, fileName);
        if (result != AVIERR_OK)
            return result;
        *file = opened.release();
        return AVIERR_OK;
    } catch (const std::bad_alloc &) {
        return AVIERR_MEMORY;
    }
}

unsigned long AVIFileAddRef(PAVIFILE file)
{
    return file ? ++file->references : 0;
}

unsigned long AVIFileRelease(PAVIFILE file)
{
    // A written file gets its indexes and totals when the last reference goes.
    return dropReference(file, [](AviFile &last) {
        if (last.writer)
            last.writer->finish();
    });
}

HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM *stream, FOURCC type, long index)
{
    if (!stream)
        return AVIERR_BADPARAM;
    *stream = nullptr;
    if (!file)
        return AVIERR_BADHANDLE;
    // Counts only streams of the wanted type. In a file with video, sound, sound, asking for sound
    // at index 1 gives the stream at i = 2, and i is also what the handle keeps as its writer
    // index. A negative index matches nothing and ends in AVIERR_NODATA.
    long seen = 0;
    for (std::size_t i = 0; i < file->streams.size(); ++i) {
        if (type != 0 && file->streams[i]->info.fccType != type)
            continue;
        if (seen++ == index) {
            *stream = newStream(file, file->streams[i], i);
            return AVIERR_OK;
        }
    }
    return AVIERR_NODATA;
}

HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM *stream, const AVISTREAMINFO *info)
{
    if (!stream || !info)
        return AVIERR_BADPARAM;
    *stream = nullptr;
    if (!file)
        return AVIERR_BADHANDLE;
    // Only files opened for writing have a writer.
    if (!file->writer)
        return AVIERR_READONLY;
    try {
        std::shared_ptr<StreamData> data;
        if (const HRESULT result = file->writer->addStream(*info, data))
            return result;
        // The file's list has to grow in step with the writer's, because the last position here
        // becomes the handle's writer index.
        file->streams.push_back(data);
        *stream = newStream(file, data, file->streams.size() - 1);
        return AVIERR_OK;
    } catch (const std::bad_alloc &) {
        return AVIERR_MEMORY;
    }
}

unsigned long AVIStreamRelease(PAVISTREAM stream)
{
    // The file reference taken in newStream is given back here; if it was the last, this release
    // also finishes a written file.
    return dropReference(stream, [](AviStream &last) {
        if (last.file)
            AVIFileRelease(last.file);
    });
}

HRESULT AVIStreamInfo(PAVISTREAM stream, AVISTREAMINFO *info, long infoSize)
{
    if (!stream)
        return AVIERR_BADHANDLE;
    if (!info || infoSize < 0)
        return AVIERR_BADPARAM;
    // Works on a copy, so the current length is filled in without touching the data shared with
    // other handles.
    AVISTREAMINFO current = stream->data->info;
    current.dwLength = std::uint32_t(stream->data->sampleCount());
    // A smaller infoSize receives only the front of the structure; with a larger one the bytes
    // beyond it are left as they were.
    std::memcpy(info, &current, std::min<std::size_t>(std::size_t(infoSize), sizeof current));
    return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM stream, long position, const void *format, long formatSize)
{
    if (!stream)
        return AVIERR_BADHANDLE;
    if (!stream->writable())
        return AVIERR_READONLY;
    if (!format || formatSize <= 0)
        return AVIERR_BADPARAM;
    if (position != long(stream->data->info.dwStart))
        return AVIERR_UNSUPPORTED; // one format per stream
    try {
        return stream->file->writer->setFormat(stream->writerIndex, format,
                                               std::size_t(formatSize));
    } catch (const std::bad_alloc &) {
        return AVIERR_MEMORY;
    }
}

// A stream has one format for all its positions.
HRESULT AVIStreamReadFormat(PAVISTREAM stream, long /*position*/, void *format, long *formatSize)
{
    if (!stream)
        return AVIERR_BADHANDLE;
    if (!formatSize)
        return AVIERR_BADPARAM;
    const std::vector<std::uint8_t> &bytes = stream->data->format;
    if (!format) {
        *formatSize = long(bytes.size());
        return AVIERR_OK;
    }
    // A negative size counts as no room. For a 40-byte format and room for 16, 16 bytes are
    // copied, *formatSize becomes 40 and the result is AVIERR_BUFFERTOOSMALL, so the caller can
    // retry with the right size.
    const std::size_t room = std::size_t(std::max(*formatSize, 0L));
    // A stream whose format is not set yet has no bytes to copy.
    if (!bytes.empty())
        std::memcpy(format, bytes.data(), std::min(room, bytes.size()));
    *formatSize = long(bytes.size());
    return room < bytes.size() ? AVIERR_BUFFERTOOSMALL : AVIERR_OK;
}

HRESULT AVIStreamWrite(PAVISTREAM stream, long start, long samples, const void *buffer,
                       long bufferSize, std::uint32_t flags, long *samplesWritten,
                       long *bytesWritten)
{
    // Both counts are cleared before any check, so a failed write reports nothing written.
    if (samplesWritten)
        *samplesWritten = 0;
    if (bytesWritten)
        *bytesWritten = 0;
    if (!stream)
        return AVIERR_BADHANDLE;
    if (!stream->writable())
        return AVIERR_READONLY;
    // A null buffer is accepted with size 0, which writes an empty sample.
    if (bufferSize < 0 || (bufferSize > 0 && !buffer) || samples < 0)
        return AVIERR_BADPARAM;
    try {
        std::int64_t written = 0;
        // Any negative start is passed on as -1 instead of being shifted by dwStart.
        const std::int64_t at = start < 0 ? -1 : localSample(stream, start);
        if (const HRESULT result = stream->file->writer->writeSample(
                stream->writerIndex, at, buffer, std::uint32_t(bufferSize), flags & AVIIF_KEYFRAME,
                written))
            return result;
        if (samplesWritten)
            *samplesWritten = long(written);
        if (bytesWritten)
            *bytesWritten = bufferSize;
        return AVIERR_OK;
    } catch (const std::bad_alloc &) {
        return AVIERR_MEMORY;
    }
}

HRESULT AVIStreamRead(PAVISTREAM stream, long start, long samples, void *buffer, long bufferSize,
                      long *bytesRead, long *samplesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (samplesRead)
        *samplesRead = 0;
    if (!stream)
        return AVIERR_BADHANDLE;
    std::int64_t bytes = 0, count = 0;
    const HRESULT result = stream->data->read(localSample(stream, start), samples,
                                              static_cast<std::uint8_t *>(buffer),
                                              std::max(bufferSize, 0L), bytes, count);
    // The counts are handed over even when the read failed, as far as the stream data set them.
    if (bytesRead)
        *bytesRead = long(bytes);
    if (samplesRead)
        *samplesRead = long(count);
    return result;
}

long AVIStreamStart(PAVISTREAM stream)
{
    return stream ? long(stream->data->info.dwStart) : -1;
}

long AVIStreamLength(PAVISTREAM stream)
{
    return stream ? long(stream->data->sampleCount()) : -1;
}

bool AVIStreamIsKeyFrame(PAVISTREAM stream, long position)
{
    if (!stream)
        return false;
    // A negative chunk number means that no chunk holds the position; it must not be used as an
    // index, and the answer is then false.
    const std::int64_t chunk = stream->data->chunkOf(localSample(stream, position));
    return chunk >= 0 && stream->data->chunks[std::size_t(chunk)].key;
}

long AVIStreamSampleToTime(PAVISTREAM stream, long sample)
{
    if (!stream || stream->data->info.dwRate == 0)
        return -1;
    const AVISTREAMINFO &info = stream->data->info;
    // At dwRate 25 and dwScale 1, sample 10 gives 10 * 1 * 1000 / 25 = 400 ms. Multiplying before
    // dividing keeps the fraction until the end.
    return saturatedLong(__int128(sample) * info.dwScale * 1000 / info.dwRate);
}

long AVIStreamTimeToSample(PAVISTREAM stream, long milliseconds)
{
    if (!stream || stream->data->info.dwScale == 0)
        return -1;
    const AVISTREAMINFO &info = stream->data->info;
    // At 44100 samples a second, 1 ms is 44100 / 1000, rounded up to sample 45. At 25 frames a
    // second, 50 ms is 1250 / 1000, cut to frame 1. Negative times skip the rounding step, since
    // adding to them before a division that truncates toward zero could give a sample too late.
    const __int128 numerator = __int128(milliseconds) * info.dwRate;
    const __int128 denominator = __int128(info.dwScale) * 1000;
    // Fine-grained streams (sound) round up, so the sample found starts at or after the time.
    if (info.dwRate / info.dwScale >= 1000 && numerator > 0)
        return saturatedLong((numerator + denominator - 1) / denominator);
    return saturatedLong(numerator / denominator);
}

HRESULT CreateEditableStream(PAVISTREAM *editable, PAVISTREAM source)
{
    if (!editable)
        return AVIERR_BADPARAM;
    *editable = nullptr;
    if (!source)
        return AVIERR_BADHANDLE;
    try {
        // Copies the StreamData object, so changes to the snapshot's info do not reach the source.
        // The handle gets no file, so it neither keeps the source's file open nor has a writer to
        // reach through it.
        auto snapshot = std::make_shared<StreamData>(*source->data);
        snapshot->info.dwLength = std::uint32_t(snapshot->sampleCount());
        *editable = newStream(nullptr, std::move(snapshot), 0);
        return AVIERR_OK;
    } catch (const std::bad_alloc &) {
        return AVIERR_MEMORY;
    }
}

} // namespace vfw
