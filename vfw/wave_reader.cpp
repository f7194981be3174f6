/*
 * Presents a WAVE file as an audio stream with a single chunk that covers its sound data. It walks
 * the RIFF chunks until it has the first format and the first data chunk, in either order, then
 * derives the stream header from the format. The caller's stream is set only on success.
 */
#include "vfw/wave_reader.h"

#include "vfw/byte_reader.h"
#include "vfw/riff_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vfw {
namespace {

constexpr std::uint32_t maxFormatBytes = 1u << 16;

} // namespace

HRESULT readWaveFile(const std::shared_ptr<Storage> &storage, std::shared_ptr<StreamData> &stream)
{
    const auto riff = readChunkHeader(*storage, 0, storage->size());
    if (!riff || riffFormType(*storage) != fourccOf("WAVE"))
        return AVIERR_BADFORMAT;
    const std::uint64_t end = std::min(riff->end(), storage->size());

    std::optional<std::vector<std::uint8_t>> format;
    std::optional<ChunkHeader> data;
    // The first chunk follows the RIFF id, the size and the form type, four bytes each.
    std::uint64_t at = 12;
    while (auto chunk = readChunkHeader(*storage, at, end)) {
        if (chunk->id == fourccOf("fmt ") && !format) {
            format = readChunkData(*storage, *chunk, maxFormatBytes);
            if (!format)
                return AVIERR_BADFORMAT;
        } else if (chunk->id == fourccOf("data") && !data) {
            data = chunk;
        }
        if (format && data)
            break;
        at = chunk->paddedEnd();
    }
    // Fourteen bytes reach just to the end of nBlockAlign, the last field needed here.
    if (!format || !data || format->size() < 14)
        return AVIERR_BADFORMAT;
    // The format is kept whole; a bare PCM one (16 bytes) is completed to a WAVEFORMATEX.
    if (format->size() < sizeof(WAVEFORMATEX))
        format->resize(sizeof(WAVEFORMATEX), 0);
    WAVEFORMATEX wave;
    std::memcpy(&wave, format->data(), sizeof wave);
    if (wave.nBlockAlign == 0 || wave.nChannels == 0)
        return AVIERR_BADFORMAT;

    auto result = std::make_shared<StreamData>();
    AVISTREAMINFO &info = result->info;
    info.fccType = streamtypeAUDIO;
    // Rate over scale gives blocks per second: 176400 / 4 = 44100.
    info.dwScale = wave.nBlockAlign;
    info.dwRate
        = wave.nAvgBytesPerSec ? wave.nAvgBytesPerSec : wave.nSamplesPerSec * wave.nBlockAlign;
    info.dwSampleSize = wave.nBlockAlign;
    info.dwQuality = ICQUALITY_DEFAULT;
    result->format = std::move(*format);
    result->storage = storage;
    // A cut-off file keeps the whole blocks it still holds.
    const std::uint64_t available
        = std::min<std::uint64_t>(data->size, storage->size() - data->dataOffset());
    // If 403 bytes remain and a block has 4, then 400 bytes or 100 samples are kept.
    const std::uint32_t bytes = std::uint32_t(available - available % wave.nBlockAlign);
    // addChunk() divides by dwSampleSize, so that must be set by now. Without a whole block there
    // is no chunk and the length is 0.
    if (bytes > 0)
        result->addChunk({data->dataOffset(), bytes, true});
    info.dwLength = std::uint32_t(result->sampleCount());
    info.dwSuggestedBufferSize = std::min<std::uint32_t>(bytes, info.dwRate);
    stream = std::move(result);
    return AVIERR_OK;
}

} // namespace vfw
