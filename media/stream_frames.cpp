#include "media/stream_frames.h"

#include "media/ffmpeg_ptr.h"
#include "media/mp4_sample_tables.h"

#include <algorithm>
#include <cstring>

namespace media {
namespace {

// Packets read at each end of the stream to check the index against: at least this many,
// and on to the second key frame.
constexpr std::size_t checkedPackets = 64;

PacketPtr newPacket()
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

void readOnly(AVFormatContext &input, int stream)
{
    for (unsigned i = 0; i < input.nb_streams; ++i)
        input.streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

// One sample as the index and the sample tables give it.
struct Sample
{
    const AVIndexEntry *entry;
    std::int64_t pts; // without the shift libavformat adds to every time, found on reading
};

// The index entries matched to the samples of the tables: the entries may leave out the
// samples that an edit list cuts from the start, and nothing else.
std::optional<std::vector<Sample>> matchSamples(AVStream &stream, const Mp4SampleTables &tables)
{
    const auto entries = std::size_t(avformat_index_get_entries_count(&stream));
    const std::size_t samples = tables.sizes.size();
    if (entries == 0 || samples < entries)
        return std::nullopt;
    const std::size_t cut = samples - entries;
    // Samples of one size each tell nothing by their sizes: only all of them are matched.
    const bool sameSizes
        = std::adjacent_find(tables.sizes.begin(), tables.sizes.end(), std::not_equal_to())
        == tables.sizes.end();
    if (cut > 0 && sameSizes)
        return std::nullopt;
    std::vector<Sample> matched;
    matched.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        const AVIndexEntry *entry = avformat_index_get_entry(&stream, int(i));
        if (!entry || entry->timestamp == AV_NOPTS_VALUE
            || std::uint32_t(entry->size) != tables.sizes[cut + i])
            return std::nullopt;
        const std::int64_t offset
            = tables.compositionOffsets.empty() ? 0 : tables.compositionOffsets[cut + i];
        matched.push_back({entry, entry->timestamp + offset});
    }
    return matched;
}

// Reads packets from where the input stands and compares them with the samples, from the
// sample of the first packet on: to the end of the stream when `toTheEnd`, else through
// `checkedPackets` and the second key frame. False at the first that differs, or when the
// first is not at or before sample `latestFirst`. `shift` is found at the first packet when
// it is not yet known.
bool packetsAgree(AVFormatContext &input, int stream, const std::vector<Sample> &samples,
                  std::size_t latestFirst, bool toTheEnd, std::optional<std::int64_t> &shift,
                  std::int64_t &lastDuration)
{
    const PacketPtr packet = newPacket();
    std::optional<std::size_t> first;
    std::size_t at = 0;
    int keysSeen = 0;
    while (!first || toTheEnd || at - *first < checkedPackets || keysSeen < 2) {
        if (av_read_frame(&input, packet.get()) < 0)
            return first && at == samples.size();
        if (packet->stream_index != stream) {
            av_packet_unref(packet.get());
            continue;
        }
        if (!first) {
            // Decoding times grow from sample to sample.
            const auto found = std::lower_bound(samples.begin(), samples.end(), packet->dts,
                                                [](const Sample &sample, std::int64_t dts) {
                                                    return sample.entry->timestamp < dts;
                                                });
            first = at = std::size_t(found - samples.begin());
            if (at > latestFirst)
                return false;
        }
        if (at == samples.size())
            return false;
        const AVIndexEntry &entry = *samples[at].entry;
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        const bool discarded = packet->flags & AV_PKT_FLAG_DISCARD;
        if (!shift)
            shift = packet->pts - samples[at].pts;
        const bool same = packet->dts == entry.timestamp && packet->pos == entry.pos
            && packet->size == entry.size && key == bool(entry.flags & AVINDEX_KEYFRAME)
            && discarded == bool(entry.flags & AVINDEX_DISCARD_FRAME)
            && packet->pts == samples[at].pts + *shift;
        if (!same)
            return false;
        if (!discarded && packet->duration > 0)
            lastDuration = packet->duration;
        av_packet_unref(packet.get());
        keysSeen += key;
        if (++at == samples.size() && !toTheEnd)
            return true;
    }
    return true;
}

} // namespace

StreamFrames scanStreamFrames(AVFormatContext &input, int stream)
{
    readOnly(input, stream);
    StreamFrames frames;
    const PacketPtr packet = newPacket();
    std::int64_t counter = 0; // for packets with no time at all
    while (av_read_frame(&input, packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            std::int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (time == AV_NOPTS_VALUE)
                time = frames.shownPts.empty() ? counter : frames.shownPts.back() + 1;
            ++counter;
            if (packet->flags & AV_PKT_FLAG_KEY)
                frames.keys.push_back(
                    {time, packet->dts != AV_NOPTS_VALUE ? packet->dts : time, packet->pos});
            // Packets before an edit list's start are decoded but never shown.
            if (!(packet->flags & AV_PKT_FLAG_DISCARD)) {
                frames.shownPts.push_back(time);
                if (packet->duration > 0)
                    frames.lastDuration = packet->duration;
            }
        }
        av_packet_unref(packet.get());
    }
    return frames;
}

std::optional<StreamFrames> indexedStreamFrames(AVFormatContext &input, int stream,
                                                const std::string &path)
{
    // libavformat's MP4 and QuickTime reader names itself "mov,mp4,m4a,3gp,3g2,mj2".
    if (std::strncmp(input.iformat->name, "mov,", 4) != 0)
        return std::nullopt;
    AVStream &video = *input.streams[stream];
    const int entries = avformat_index_get_entries_count(&video);
    if (entries <= 0 || video.id <= 0)
        return std::nullopt;
    const std::optional<Mp4SampleTables> tables
        = readMp4SampleTables(path, std::uint32_t(video.id), 2 * std::size_t(entries));
    if (!tables)
        return std::nullopt;
    const std::optional<std::vector<Sample>> samples = matchSamples(video, *tables);
    if (!samples)
        return std::nullopt;

    // The packets at the start and from the last key frame to the end must be as the index
    // says; they give the shift of the times and the last frame's duration.
    readOnly(input, stream);
    const AVIndexEntry &first = *samples->front().entry;
    const auto toFirst
        = [&] { return av_seek_frame(&input, stream, first.timestamp, AVSEEK_FLAG_BACKWARD) >= 0; };
    if (!toFirst())
        return std::nullopt;
    std::optional<std::int64_t> shift;
    StreamFrames frames;
    const auto lastKey = std::find_if(samples->rbegin(), samples->rend(), [](const Sample &sample) {
        return sample.entry->flags & AVINDEX_KEYFRAME;
    });
    const std::size_t lastKeyAt = std::size_t(samples->rend() - lastKey) - 1;
    // Seeks take presentation times, and may land at an earlier key frame.
    const bool agree = packetsAgree(input, stream, *samples, 0, false, shift, frames.lastDuration)
        && lastKey != samples->rend()
        && av_seek_frame(&input, stream, lastKey->pts + *shift, AVSEEK_FLAG_BACKWARD) >= 0
        && packetsAgree(input, stream, *samples, lastKeyAt, true, shift, frames.lastDuration);
    // A scan follows an index that lies: from the start, where the first check began.
    if (!agree) {
        toFirst();
        return std::nullopt;
    }

    for (const Sample &sample : *samples) {
        const AVIndexEntry &entry = *sample.entry;
        const std::int64_t pts = sample.pts + *shift;
        if (entry.flags & AVINDEX_KEYFRAME)
            frames.keys.push_back({pts, entry.timestamp, entry.pos});
        if (!(entry.flags & AVINDEX_DISCARD_FRAME))
            frames.shownPts.push_back(pts);
    }
    return frames;
}

} // namespace media
