/*
 * Plays a list of sound or video files as one run of interleaved float samples at a chosen rate
 * and channel count. The constructor decodes each file from start to end to learn the length and
 * gather remarks; read decodes again, with one Decoder open at a time, and rewind starts over.
 * Inside a Decoder, packets go from the demuxer to the codec, frames from the codec to the
 * resampler, and converted samples wait in a pending buffer until they are copied out. Failing to
 * open a file throws, while damage met during decoding is remembered and keeps the sound already
 * made.
 */
#include "media/sound_source.h"

#include "imaging/error.h"
#include "media/ffmpeg_error.h"
#include "media/local_file.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

namespace media {
namespace {

struct OpenedStream
{
    InputFormatPtr format;
    int stream = -1;
    bool hasPicture = false;
};

OpenedStream openSoundStream(const std::string &path)
{
    quietFfmpegLogging();
    AVFormatContext *opened = nullptr;
    const int result = openLocalInput(&opened, path);
    if (result < 0)
        throw pictoreel::Error("The sound file " + path
                               + " cannot be read: " + ffmpegErrorText(result));
    OpenedStream found;
    // Owned from here on, so the throws below close the file too.
    found.format.reset(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0)
        throw pictoreel::Error("The sound file " + path
                               + " cannot be read: it is not a sound "
                                 "or video file");
    found.stream = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (found.stream < 0)
        throw pictoreel::Error("The file " + path + " holds no sound");
    for (unsigned i = 0; i < opened->nb_streams; ++i)
        if (opened->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)
            found.hasPicture = true;
    return found;
}

} // namespace

SoundLayout storedSoundLayout(const std::string &path)
{
    const OpenedStream opened = openSoundStream(path);
    // This refers into the context that opened owns, so the numbers are copied out before it
    // closes on return.
    const AVCodecParameters &stored = *opened.format->streams[opened.stream]->codecpar;
    return {stored.sample_rate, stored.ch_layout.nb_channels};
}

// Judges by opening and probing alone; whether the sound has a decoder is not tried here.
bool holdsSound(const std::string &path)
{
    try {
        openSoundStream(path);
        return true;
    } catch (const pictoreel::Error &) {
        return false;
    }
}

// One file: demuxes its sound stream, decodes it and converts it to the output layout.
class SoundSource::Decoder
{
public:
    Decoder(const std::string &path, SoundLayout layout)
        : path(path)
        , layout(layout)
        , opened(openSoundStream(path))
    {
        const AVStream &stream = *opened.format->streams[opened.stream];
        const AVCodec *codec = avcodec_find_decoder(stream.codecpar->codec_id);
        codecContext.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        // From here to the end of the constructor this local hides the member opened, so stream
        // has to be taken before it. It carries the first failure: no decoder, no memory, or
        // parameters the codec refuses.
        int opened = !codec ? AVERROR_DECODER_NOT_FOUND
            : codecContext  ? avcodec_parameters_to_context(codecContext.get(), stream.codecpar)
                            : AVERROR(ENOMEM);
        if (opened >= 0)
            opened = avcodec_open2(codecContext.get(), codec, nullptr);
        if (opened < 0)
            throw pictoreel::Error("The sound of " + path + " is in a form that cannot be decoded: "
                                   + ffmpegErrorText(opened));
        packet.reset(av_packet_alloc());
        frame.reset(av_frame_alloc());
    }

    bool hasPicture() const { return opened.hasPicture; }
    bool damaged() const { return readFailed; }
    const AVCodecContext &codec() const { return *codecContext; }

    // Up to `frames` converted sample frames into `out`; 0 at the end of the file.
    int read(float *out, int frames)
    {
        int given = 0;
        while (given < frames) {
            // Leftovers of the last refill go out first. pendingAt counts floats, not frames: with
            // 2 channels, taking 100 frames moves it by 200.
            if (pendingAt < pending.size()) {
                const std::size_t channels = std::size_t(layout.channels);
                const std::size_t take = std::min((pending.size() - pendingAt) / channels,
                                                  std::size_t(frames - given));
                std::memcpy(out + std::size_t(given) * channels, pending.data() + pendingAt,
                            take * channels * sizeof(float));
                pendingAt += take * channels;
                given += int(take);
                continue;
            }
            if (!refill())
                break;
        }
        return given;
    }

private:
    // Converts the next decoded frame (or the resampler's tail at the end) into `pending`.
    bool refill()
    {
        pending.clear();
        pendingAt = 0;
        // A decoder may want several packets before it gives a frame (EAGAIN), and the resampler
        // may hold a frame's samples back, so this goes on until something lands in pending or the
        // stream ends.
        while (!finished) {
            const int received = avcodec_receive_frame(codecContext.get(), frame.get());
            if (received == 0) {
                convert(frame.get());
                av_frame_unref(frame.get());
                if (!pending.empty())
                    return true;
                continue;
            }
            if (received == AVERROR_EOF) {
                finished = true;
                break;
            }
            if (received != AVERROR(EAGAIN)) {
                // Damaged beyond this point: the sound up to here stays.
                readFailed = true;
                finished = true;
                break;
            }
            sendNextPacket();
        }
        // The resampler can keep samples back for its filter; they are fetched once, after the
        // last frame. Later calls find pending empty, so read keeps returning 0.
        if (resampler && !tailDrained) {
            tailDrained = true;
            convert(nullptr);
        }
        return !pending.empty();
    }

    // Feeds the codec one packet of the chosen stream, skipping the others, or at the end of input
    // the null packet that makes it hand over its remaining frames.
    void sendNextPacket()
    {
        while (!inputEnded) {
            const int result = av_read_frame(opened.format.get(), packet.get());
            if (result < 0) {
                if (result != AVERROR_EOF)
                    readFailed = true;
                inputEnded = true;
                avcodec_send_packet(codecContext.get(), nullptr);
                return;
            }
            const bool ours = packet->stream_index == opened.stream;
            // A damaged packet is passed over: the decoder picks up at the next one.
            const bool sent = ours && avcodec_send_packet(codecContext.get(), packet.get()) >= 0;
            // The packet's reference is dropped whether or not it was sent, before the next
            // av_read_frame reuses the packet.
            av_packet_unref(packet.get());
            if (sent)
                return;
            if (ours)
                readFailed = true;
        }
    }

    // A null frame flushes the resampler: swr_convert then gets no input and hands over what it
    // has buffered.
    void convert(const AVFrame *decoded)
    {
        if (decoded && !resampler)
            openResampler(*decoded);
        if (!resampler)
            return;
        const int inFrames = decoded ? decoded->nb_samples : 0;
        // An upper bound that includes samples buffered from earlier frames; pending is grown to
        // it, then cut to what was really made, with a negative error code counting as none.
        const int room = swr_get_out_samples(resampler.get(), inFrames);
        if (room <= 0)
            return;
        pending.resize(std::size_t(room) * std::size_t(layout.channels));
        auto *target = reinterpret_cast<std::uint8_t *>(pending.data());
        const int made = swr_convert(
            resampler.get(), &target, room,
            decoded ? const_cast<const std::uint8_t **>(decoded->extended_data) : nullptr,
            inFrames);
        pending.resize(std::size_t(std::max(made, 0)) * std::size_t(layout.channels));
    }

    // Set up from the first decoded frame rather than the container's parameters. The output
    // format is packed float, so pending is one interleaved block and a single target pointer is
    // enough.
    void openResampler(const AVFrame &first)
    {
        AVChannelLayout inLayout;
        if (first.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || first.ch_layout.nb_channels == 0)
            av_channel_layout_default(&inLayout, std::max(first.ch_layout.nb_channels, 1));
        else
            av_channel_layout_copy(&inLayout, &first.ch_layout);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, layout.channels);
        SwrContext *made = nullptr;
        const int result = swr_alloc_set_opts2(
            &made, &outLayout, AV_SAMPLE_FMT_FLT, layout.sampleRate, &inLayout,
            AVSampleFormat(first.format), first.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        // Handed to its owner before the checks, so the throw below frees it as well.
        resampler.reset(made);
        if (result < 0 || swr_init(made) < 0)
            throw pictoreel::Error("The sound of " + path + " cannot be converted to "
                                   + std::to_string(layout.sampleRate) + " Hz");
    }

    std::string path;
    SoundLayout layout;
    OpenedStream opened;
    CodecContextPtr codecContext;
    PacketPtr packet;
    FramePtr frame;
    SwrPtr resampler;
    std::vector<float> pending;
    std::size_t pendingAt = 0;
    bool inputEnded = false;
    bool finished = false;
    bool tailDrained = false;
    bool readFailed = false;
};

SoundSource::SoundSource(std::vector<std::string> paths, SoundLayout layout)
    : paths(std::move(paths))
    , outLayout(layout)
{
    std::vector<float> scratch(4096 * std::size_t(layout.channels));
    // The parameter paths has been moved from, so the member must be named through this.
    for (const std::string &path : this->paths) {
        Decoder measured(path, layout);
        std::int64_t frames = 0;
        // Counting converted samples gives the length in output frames, independent of the
        // duration a file states.
        while (const int got = measured.read(scratch.data(), 4096))
            frames += got;
        if (frames == 0)
            throw pictoreel::Error("No sound could be decoded from " + path);
        totalFrames += frames;
        const AVCodecContext &codec = measured.codec();
        if (measured.hasPicture())
            remarks.push_back(path + ": its cover picture is passed over");
        if (codec.ch_layout.nb_channels != layout.channels)
            remarks.push_back(path + ": " + std::to_string(codec.ch_layout.nb_channels)
                              + " channels mixed to " + std::to_string(layout.channels));
        if (codec.sample_rate != layout.sampleRate)
            remarks.push_back(path + ": resampled from " + std::to_string(codec.sample_rate)
                              + " Hz to " + std::to_string(layout.sampleRate) + " Hz");
        // Whole seconds, rounded down: 100000 frames at 44100 Hz are reported as 2 s.
        if (measured.damaged())
            remarks.push_back(path + ": damaged; its sound is used up to "
                              + std::to_string(frames / layout.sampleRate) + " s");
    }
}

// Defaulted here, where Decoder is a complete type and can be destroyed.
SoundSource::~SoundSource() = default;

int SoundSource::read(float *out, int frames)
{
    int given = 0;
    while (given < frames && current < paths.size()) {
        if (!decoder)
            decoder = std::make_unique<Decoder>(paths[current], outLayout);
        const int got = decoder->read(out + std::size_t(given) * std::size_t(outLayout.channels),
                                      frames - given);
        given += got;
        // A file's last samples may come as a short read; the next read gives 0, and only that
        // moves on to the following file. One call can therefore span several files, and returns
        // fewer frames only when the list has run out.
        if (got == 0) {
            decoder.reset();
            ++current;
        }
    }
    return given;
}

// Also the way back from the end, where current equals paths.size(); the next read reopens the
// first file.
void SoundSource::rewind()
{
    decoder.reset();
    current = 0;
}

} // namespace media
