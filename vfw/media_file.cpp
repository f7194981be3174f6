/*
 * Describes a video scanned by media::indexVideo in the terms of AVI streams: a stream header, a
 * format block and a chunk table. The table entries lead to no stored bytes; pictures and samples
 * come from the index or sound object that each stream keeps. readMediaFile drives the work: it
 * scans the file, builds the sound while it still holds the index, then hands the index over to
 * the video stream.
 */
#include "vfw/media_file.h"

#include "imaging/error.h"
#include "media/video_index.h"
#include "vfw/dib.h"
#include "vfw/handles.h"

extern "C" {
#include <libavutil/rational.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>

namespace vfw {
namespace {

// "h264" -> 'H264', "vp9" -> 'VP9 ': how the stream names its codec.
FOURCC codecLabel(const std::string &codec)
{
    // A longer name is cut after four letters: "mpeg4" gives 'MPEG'. toupper is undefined for most
    // negative values, hence the cast to unsigned char.
    char label[4] = {' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < 4 && i < codec.size(); ++i)
        label[i] = char(std::toupper(static_cast<unsigned char>(codec[i])));
    return mmioFOURCC(label[0], label[1], label[2], label[3]);
}

std::shared_ptr<StreamData> videoStream(std::shared_ptr<const media::VideoIndex> index)
{
    auto stream = std::make_shared<StreamData>();
    AVISTREAMINFO &info = stream->info;
    info.fccType = streamtypeVIDEO;
    info.fccHandler = codecLabel(index->codec);
    // The mean rate; each frame keeps its own time in the index.
    const AVRational rate = av_d2q(index->meanRate(), 1000000);
    // A mean rate of 0 would give a numerator of 0, and one too large for a fraction a denominator
    // of 0; both terms are kept at 1 or more.
    info.dwRate = std::uint32_t(std::max(rate.num, 1));
    info.dwScale = std::uint32_t(std::max(rate.den, 1));
    info.dwLength = std::uint32_t(std::min<std::int64_t>(index->frameCount(), 0x7fffffff));
    info.rcFrame = {0, 0, index->width(), index->height()};
    std::strncpy(info.szName, "video", sizeof info.szName - 1);

    BITMAPINFOHEADER header;
    header.biWidth = index->width();
    header.biHeight = index->height();
    header.biBitCount = 24;
    header.biCompression = info.fccHandler;
    // Sized for the unpacked 24-bit picture, although biCompression names the codec.
    header.biSizeImage
        = std::uint32_t(dibStride(header.biWidth, 24) * std::size_t(header.biHeight));
    stream->format.resize(sizeof header);
    std::memcpy(stream->format.data(), &header, sizeof header);

    // A frame counts as a key when its time equals that of an indexed key; the set spares a search
    // through the keys for each frame.
    std::unordered_set<std::int64_t> keyTimes;
    for (const auto &key : index->keys)
        keyTimes.insert(key.pts);
    for (std::int64_t frame = 0; frame < std::int64_t(info.dwLength); ++frame)
        stream->addChunk({0, 1, keyTimes.count(index->framePts[std::size_t(frame)]) > 0});
    // Moved last, since the move empties index and the lines above still read it.
    stream->mediaIndex = std::move(index);
    return stream;
}

// The first sound stream as 16-bit PCM, decoded on reading; sample 0 plays with frame 0.
std::shared_ptr<StreamData> soundStream(const media::VideoIndex &index)
{
    // A first frame at 3000 in units of 1/90000 second gives a start of 0.033 seconds. The index
    // must hold a frame, as front() needs one.
    auto sound = std::make_shared<media::VideoSound>(
        index.path, index.soundStream, double(index.framePts.front()) * av_q2d(index.timeBase));
    auto stream = std::make_shared<StreamData>();
    AVISTREAMINFO &info = stream->info;
    info.fccType = streamtypeAUDIO;
    info.dwScale = 1;
    info.dwRate = std::uint32_t(sound->sampleRate());
    WAVEFORMATEX wave;
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = std::uint16_t(sound->channels());
    wave.nSamplesPerSec = info.dwRate;
    wave.wBitsPerSample = 16;
    // Stereo gives 4 bytes a sample, so 192000 bytes a second at 48000 Hz.
    wave.nBlockAlign = std::uint16_t(wave.nChannels * 2);
    wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
    info.dwSampleSize = wave.nBlockAlign;
    info.dwSuggestedBufferSize = wave.nAvgBytesPerSec;
    std::strncpy(info.szName, "sound", sizeof info.szName - 1);
    stream->format.resize(sizeof wave);
    std::memcpy(stream->format.data(), &wave, sizeof wave);
    // Chunks of a second each, holding no bytes of their own, so that the samples count.
    const std::int64_t length = std::min<std::int64_t>(sound->length(), 0x7fffffff);
    info.dwLength = std::uint32_t(length);
    // The last chunk takes the remainder: 100000 samples at 48000 Hz give chunks of 48000, 48000
    // and 4000.
    for (std::int64_t at = 0; at < length; at += info.dwRate)
        stream->addChunk(
            {0, std::uint32_t(std::min<std::int64_t>(info.dwRate, length - at)) * wave.nBlockAlign,
             true});
    stream->mediaSound = std::move(sound);
    return stream;
}

} // namespace

HRESULT readMediaFile(const std::string &fileName,
                      std::vector<std::shared_ptr<StreamData>> &streams)
{
    std::shared_ptr<const media::VideoIndex> index;
    try {
        index = media::indexVideo(fileName);
    } catch (const pictoreel::Error &) {
        return REGDB_E_CLASSNOTREG;
    }
    // A sound that cannot be decoded leaves the video playing without it.
    std::shared_ptr<StreamData> sound;
    if (index->soundStream >= 0) {
        try {
            sound = soundStream(*index);
        } catch (const pictoreel::Error &) { }
    }
    // The video goes in ahead of the sound, though it is built after it.
    streams.push_back(videoStream(std::move(index)));
    if (sound && sound->sampleCount() > 0)
        streams.push_back(std::move(sound));
    return AVIERR_OK;
}

// The pointer is borrowed from the stream's data and lives no longer than the index there. A sound
// stream made by soundStream gives null too, as only videoStream sets mediaIndex here.
const media::VideoIndex *mediaVideoIndex(PAVISTREAM stream)
{
    return stream && stream->data ? stream->data->mediaIndex.get() : nullptr;
}

} // namespace vfw
