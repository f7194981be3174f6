/*
 * Turns one sound stream of a media file into 16-bit samples that can be read from any position.
 * The constructor opens the file and its decoder and fixes the rate, channel count and length.
 * After that, read() keeps a sliding window of decoded samples, calling seek() when the window
 * cannot be carried forward and decodeMore() until the request is covered. decodeMore() hands each
 * decoded frame to append(), which converts it and, on the first one after a seek, places the
 * window in time. The flags positioned, placed and ended carry this state from one read to the
 * next.
 */
#include "media/video_sound.h"

#include "imaging/error.h"
#include "media/ffmpeg_error.h"
#include "media/local_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {
namespace {

// Decoding starts this far before the sample asked for: the decoders of overlapping
// transforms (AAC, Opus, MP3) give exact samples only after a frame or more.
constexpr double Preroll = 0.25;

} // namespace

VideoSound::VideoSound(const std::string &path, int streamIndex, double startSeconds)
    : path(path)
    , stream(streamIndex)
    , startSeconds(startSeconds)
{
    quietFfmpegLogging();
    const auto refuse = [&](const std::string &why) {
        throw pictoreel::Error("cannot play the sound of " + path + ": " + why);
    };
    AVFormatContext *opened = nullptr;
    if (openLocalInput(&opened, path) < 0)
        refuse("it cannot be read");
    // From here `input` owns the context, so a later throw closes it; `opened` remains as a plain
    // pointer to the same object.
    input.reset(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0 || stream < 0
        || stream >= int(opened->nb_streams)
        || opened->streams[stream]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
        refuse("it holds no sound stream");
    for (unsigned i = 0; i < opened->nb_streams; ++i)
        if (int(i) != stream)
            opened->streams[i]->discard = AVDISCARD_ALL;
    const AVStream &sound = *opened->streams[stream];
    const AVCodec *codec = avcodec_find_decoder(sound.codecpar->codec_id);
    decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    const std::string codecName = avcodec_get_name(sound.codecpar->codec_id);
    if (!decoder)
        refuse("no decoder for " + codecName);
    int refused = avcodec_parameters_to_context(decoder.get(), sound.codecpar);
    if (refused >= 0)
        refused = avcodec_open2(decoder.get(), codec, nullptr);
    if (refused < 0)
        refuse("no decoder for " + codecName + ": " + ffmpegErrorText(refused));
    decoder->pkt_timebase = sound.time_base;
    packet.reset(av_packet_alloc());
    decoded.reset(av_frame_alloc());
    if (!packet || !decoded)
        throw std::bad_alloc();
    rate = decoder->sample_rate;
    // Sound with more than two channels is mixed down to stereo by the converter, and a count of 0
    // is treated as mono.
    channelCount = std::clamp(decoder->ch_layout.nb_channels, 1, 2);
    if (rate <= 0)
        refuse("its sound has no sample rate");

    // The later of the stream's end and the file's: either may be an estimate, and samples
    // past the real end read as silence.
    double end = 0;
    if (sound.start_time != AV_NOPTS_VALUE && sound.duration != AV_NOPTS_VALUE)
        end = double(sound.start_time + sound.duration) * av_q2d(sound.time_base);
    if (opened->duration != AV_NOPTS_VALUE)
        end = std::max(end,
                       double((opened->start_time != AV_NOPTS_VALUE ? opened->start_time : 0)
                              + opened->duration)
                           / AV_TIME_BASE);
    // An end at 10.5 s with a start at 0.5 s and a rate of 48000 gives 480000 sample frames; an
    // end before the start gives 0.
    frames = std::max<std::int64_t>(std::llround((end - startSeconds) * rate), 0);
}

void VideoSound::read(std::int64_t start, std::int64_t count, std::int16_t *out)
{
    // Held for the whole read, because decoder, converter and window are one shared state that
    // each read moves.
    const std::lock_guard<std::mutex> held(lock);
    const auto bufferEnd
        = [&] { return bufferStart + std::int64_t(buffered.size()) / channelCount; };
    // Forward within a second continues the running decode; anything else seeks. Before the
    // first sound after a seek (a stream that starts late) is silence, not a reason to seek.
    if (!positioned || start < readFrom || (placed && start > bufferEnd() + rate))
        seek(start);
    readFrom = start;
    // Until `placed` is set, bufferStart is left over from before the seek, so bufferEnd() means
    // nothing and must not be tested.
    while (!ended && (!placed || bufferEnd() < start + count)) {
        decodeMore();
        // Drops what lies before the request, preroll included, so the window stays small. With
        // bufferStart 36000, 1024 frames held and start 48000, all 1024 go and bufferStart becomes
        // 37024.
        if (placed && bufferStart < start) {
            const std::int64_t passed = std::min(start, bufferEnd()) - bufferStart;
            buffered.erase(buffered.begin(), buffered.begin() + passed * channelCount);
            bufferStart += passed;
        }
    }
    const std::size_t channels = std::size_t(channelCount);
    std::fill(out, out + std::size_t(count) * channels, std::int16_t(0));
    if (!placed)
        return;
    // Only the overlap is copied over the silence: a read of 500 from 1000, with the window
    // covering 1200 to 2000, copies 1200 to 1500 and leaves the first 200 silent.
    const std::int64_t from = std::max(start, bufferStart);
    const std::int64_t to = std::min(start + count, bufferEnd());
    if (from < to)
        std::memcpy(out + std::size_t(from - start) * channels,
                    buffered.data() + std::size_t(from - bufferStart) * channels,
                    std::size_t(to - from) * channels * sizeof(std::int16_t));
}

void VideoSound::seek(std::int64_t start)
{
    const AVRational timeBase = input->streams[stream]->time_base;
    // For sample 48000 at 48000 Hz and a start of 0.5 s this is 1.25 s, or tick 20480 in a time
    // base of 1/16384. The floor rounds towards the earlier tick, below zero too.
    const double seconds = startSeconds + double(start) / rate - Preroll;
    const auto target = std::int64_t(std::floor(seconds / av_q2d(timeBase)));
    // When the timed seek fails, decoding restarts from the first byte and read() discards
    // everything up to its start.
    if (av_seek_frame(input.get(), stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(input.get(), -1, 0, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD);
    // Frames from the old position must not come out after the jump; the flush also lets a decoder
    // that was drained at the end take packets again.
    avcodec_flush_buffers(decoder.get());
    converter.reset();
    buffered.clear();
    positioned = true;
    placed = false;
    ended = false;
}

bool VideoSound::decodeMore()
{
    for (;;) {
        // Frames are taken out before a packet is sent, so a packet goes in only once the decoder
        // has asked for more.
        const int received = avcodec_receive_frame(decoder.get(), decoded.get());
        if (received == 0) {
            append(*decoded);
            av_frame_unref(decoded.get());
            return true;
        }
        if (received != AVERROR(EAGAIN)) {
            ended = true;
            return false;
        }
        const int result = av_read_frame(input.get(), packet.get());
        if (result < 0) {
            // The empty packet starts draining: the next rounds receive the frames still held
            // back, then the end code that sets `ended`.
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        // A damaged packet is passed over: the decoder picks up at the next one.
        if (packet->stream_index == stream)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
    }
}

void VideoSound::append(const AVFrame &frame)
{
    if (!converter) {
        AVChannelLayout inLayout;
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, std::max(frame.ch_layout.nb_channels, 1));
        else
            av_channel_layout_copy(&inLayout, &frame.ch_layout);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, channelCount);
        SwrContext *made = nullptr;
        const int result
            = swr_alloc_set_opts2(&made, &outLayout, AV_SAMPLE_FMT_S16, rate, &inLayout,
                                  AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        converter.reset(made);
        if (result < 0 || swr_init(made) < 0) {
            // With no converter kept, this frame is dropped and the next one tries again.
            converter.reset();
            return;
        }
    }
    if (!placed) {
        const std::int64_t time = frame.best_effort_timestamp != AV_NOPTS_VALUE
            ? frame.best_effort_timestamp
            : frame.pts;
        const double seconds = time != AV_NOPTS_VALUE
            ? double(time) * av_q2d(input->streams[stream]->time_base)
            : startSeconds;
        // Only the first frame after a seek is placed by its time stamp; later ones follow on by
        // sample count. Sound first heard at 0.75 s with a start of 0.5 s and 48000 Hz begins at
        // sample 12000, and sound before the start gets a negative position.
        bufferStart = std::llround((seconds - startSeconds) * rate);
        placed = true;
    }
    // This is an upper bound, so the buffer grows by it first and is cut back to the count really
    // converted, a failure counting as none.
    const int room = swr_get_out_samples(converter.get(), frame.nb_samples);
    if (room <= 0)
        return;
    const std::size_t had = buffered.size();
    buffered.resize(had + std::size_t(room) * std::size_t(channelCount));
    auto *target = reinterpret_cast<std::uint8_t *>(buffered.data() + had);
    const int made
        = swr_convert(converter.get(), &target, room,
                      const_cast<const std::uint8_t **>(frame.extended_data), frame.nb_samples);
    buffered.resize(had + std::size_t(std::max(made, 0)) * std::size_t(channelCount));
}

} // namespace media
