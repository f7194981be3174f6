#include "media/video_reader.h"

#include "imaging/error.h"
#include "media/ffmpeg_error.h"
#include "media/local_file.h"

#include <algorithm>

namespace media {
namespace {

std::int64_t decodeTime(const AVPacket &packet)
{
    return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
}

} // namespace

VideoReader::VideoReader(std::shared_ptr<const VideoIndex> index)
    : videoIndex(std::move(index))
{
    open();
}

void VideoReader::open()
{
    const std::string &path = videoIndex->path;
    AVFormatContext *opened = nullptr;
    const int result = openLocalInput(&opened, path);
    if (result < 0)
        throw pictoreel::Error("cannot open " + path + " as a video: it cannot be read");
    input.reset(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0
        || videoIndex->streamIndex >= int(input->nb_streams))
        throw pictoreel::Error("cannot open " + path + " as a video: it changed since it was read");
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (int(i) != videoIndex->streamIndex)
            input->streams[i]->discard = AVDISCARD_ALL;
    const AVCodecParameters *parameters = input->streams[videoIndex->streamIndex]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    packet.reset(av_packet_alloc());
    decoded.reset(av_frame_alloc());
    if (!decoder || !packet || !decoded)
        throw std::bad_alloc();
    avcodec_parameters_to_context(decoder.get(), parameters);
    decoder->pkt_timebase = input->streams[videoIndex->streamIndex]->time_base;
    // One thread per core, on successive frames where the codec allows it, else on slices.
    decoder->thread_count = 0;
    decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (const int opened = avcodec_open2(decoder.get(), codec, nullptr); opened < 0)
        throw pictoreel::Error("cannot open " + path + " as a video: its decoder cannot be opened: "
                               + ffmpegErrorText(opened));
    pending = false;
    running = false;
}

bool VideoReader::readVideoPacket()
{
    for (;;) {
        av_packet_unref(packet.get());
        if (av_read_frame(input.get(), packet.get()) < 0)
            return false;
        if (packet->stream_index == videoIndex->streamIndex)
            return true;
    }
}

void VideoReader::seekTo(std::size_t key)
{
    const VideoIndex::Key &where = videoIndex->keys[key];
    avcodec_flush_buffers(decoder.get());
    running = true;
    draining = false;
    lastPts = AV_NOPTS_VALUE;
    lastKey = key;
    // Through the container's index first, at the key frame's presentation time as
    // libavformat's demuxers take it (one that takes decoding times lands a little later, so
    // the decoding time is tried next). An index that lies lands past the key frame, and the
    // key frame's byte position, or else the start of the file, is taken instead.
    const auto landed = [&] {
        pending = readVideoPacket();
        return pending && decodeTime(*packet) <= where.dts;
    };
    const int stream = videoIndex->streamIndex;
    for (const std::int64_t time : {where.pts, where.dts})
        if (av_seek_frame(input.get(), stream, time, AVSEEK_FLAG_BACKWARD) >= 0 && landed())
            return;
    if (where.position >= 0 && !(input->iformat->flags & AVFMT_NO_BYTE_SEEK)
        && av_seek_frame(input.get(), stream, where.position, AVSEEK_FLAG_BYTE) >= 0 && landed())
        return;
    open();
    running = true;
    lastKey = key;
    pending = readVideoPacket();
}

VideoReader::Outcome VideoReader::decodeTo(std::int64_t pts)
{
    for (;;) {
        const int result = avcodec_receive_frame(decoder.get(), decoded.get());
        if (result == 0) {
            const std::int64_t time
                = decoded->pts != AV_NOPTS_VALUE ? decoded->pts : decoded->best_effort_timestamp;
            lastPts = time;
            if (time == pts)
                return Outcome::Found;
            if (time > pts)
                return Outcome::Passed;
        } else if (result == AVERROR(EAGAIN)) {
            if (pending || readVideoPacket()) {
                pending = false;
                // Frames shown before the one wanted that no other frame refers to are
                // never needed: the decoder skips them.
                const bool before = packet->pts != AV_NOPTS_VALUE && packet->pts < pts;
                decoder->skip_frame = before ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
                const int sent = avcodec_send_packet(decoder.get(), packet.get());
                // A damaged packet is skipped; the decoder goes on with the next one.
                if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN))
                    return Outcome::Failed;
                if (sent == AVERROR(EAGAIN))
                    pending = true;
            } else if (!draining) {
                avcodec_send_packet(decoder.get(), nullptr);
                draining = true;
            } else {
                return Outcome::Failed;
            }
        } else if (result != AVERROR_INVALIDDATA) {
            running = false;
            return Outcome::Failed;
        }
    }
}

const AVFrame *VideoReader::frame(std::int64_t frame)
{
    if (frame < 0 || frame >= videoIndex->frameCount())
        return nullptr;
    if (frame == shownFrame)
        return decoded.get();
    shownFrame = -1;
    const std::int64_t pts = videoIndex->framePts[std::size_t(frame)];
    const auto &keys = videoIndex->keys;
    // The last key frame shown at or before the frame; frames shown before the first key
    // frame come after it in decoding order.
    const auto after = std::upper_bound(
        keys.begin(), keys.end(), pts, [](std::int64_t t, const auto &key) { return t < key.pts; });
    std::size_t key = after == keys.begin() ? 0 : std::size_t(after - keys.begin()) - 1;
    // Going on is never slower than seeking, unless a later key frame lies between.
    const bool goOn = running && lastPts != AV_NOPTS_VALUE && lastPts < pts && key <= lastKey + 1;
    if (!goOn)
        seekTo(key);
    for (;;) {
        const Outcome outcome = decodeTo(pts);
        if (outcome == Outcome::Found)
            break;
        // The frame could not be made from that key frame (one that refers back past it):
        // start one key frame earlier.
        if (lastKey == 0 || outcome == Outcome::Failed) {
            running = false;
            return nullptr;
        }
        seekTo(lastKey - 1);
    }
    shownFrame = frame;
    return decoded.get();
}

} // namespace media
