/*
 * Encodes pictures, and sound pulled from a callback, into one container file. The constructor
 * opens the encoders, then the file, then writes the headers; each new or repeated frame is then
 * encoded or copied, finished packets are drained to the container, and sound is pulled until it
 * reaches the end of that frame. Video time is counted in frames and sound time in sample frames,
 * and both are rescaled as packets are written. One packet object is shared by all these steps, so
 * it must be empty before each reuse. finish() must come last, since it flushes the encoders and
 * completes the file.
 */
#include "media/video_muxer.h"

#include "imaging/error.h"
#include "media/ffmpeg_error.h"
#include "media/local_file.h"
#include "media/x264_memory.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace media {
namespace {

const char *muxerName(Container container)
{
    switch (container) {
    case Container::Mp4:
        return "mp4";
    case Container::Mov:
        return "mov";
    case Container::Webm:
        return "webm";
    default:
        return "matroska";
    }
}

// Chooses the colour tags from the pixel format and height, so both must be set before the call,
// and the encoder must be opened after it. ownMatrix() reads the colorspace set here, which keeps
// the conversion in step with what the file declares: 1280x720 limited-range video is BT.709,
// 640x480 is BT.601.
void tagColours(AVCodecContext &context)
{
    switch (context.pix_fmt) {
    case AV_PIX_FMT_YUV420P:
        context.color_range = AVCOL_RANGE_MPEG;
        if (context.height >= 720) {
            context.color_primaries = AVCOL_PRI_BT709;
            context.color_trc = AVCOL_TRC_BT709;
            context.colorspace = AVCOL_SPC_BT709;
        } else {
            context.color_primaries = AVCOL_PRI_SMPTE170M;
            context.color_trc = AVCOL_TRC_SMPTE170M;
            context.colorspace = AVCOL_SPC_SMPTE170M;
        }
        break;
    case AV_PIX_FMT_YUVJ420P:
        context.color_range = AVCOL_RANGE_JPEG;
        context.colorspace = AVCOL_SPC_BT470BG;
        break;
    default:
        context.colorspace = AVCOL_SPC_RGB;
        context.color_range = AVCOL_RANGE_JPEG;
        break;
    }
}

// The sample format that the encoder takes, of those we convert to.
AVSampleFormat encoderSampleFormat(const AVCodec &codec)
{
    // The order here is the order of preference, whatever order the encoder lists its formats in.
    // That list ends with -1 and may be null, which gives AV_SAMPLE_FMT_NONE.
    const AVSampleFormat ours[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16};
    for (const AVSampleFormat wanted : ours)
        for (const AVSampleFormat *format = codec.sample_fmts; format && *format != -1; ++format)
            if (*format == wanted)
                return wanted;
    return AV_SAMPLE_FMT_NONE;
}

// Interleaved floats into the encoder's layout.
void storeSamples(const float *in, int frames, int channels, AVFrame &out)
{
    switch (AVSampleFormat(out.format)) {
    case AV_SAMPLE_FMT_FLTP:
        // Planar sound has one plane per channel: in stereo, the right sample of frame 3 comes
        // from in[7]. extended_data is used because data has room for just eight planes.
        for (int c = 0; c < channels; ++c) {
            auto *plane = reinterpret_cast<float *>(out.extended_data[c]);
            for (int i = 0; i < frames; ++i)
                plane[i] = in[i * channels + c];
        }
        break;
    case AV_SAMPLE_FMT_FLT:
        std::copy_n(in, std::size_t(frames) * std::size_t(channels),
                    reinterpret_cast<float *>(out.data[0]));
        break;
    default: {
        // The remaining format is 16-bit. The upper limit lies one step under 1.0, since 1.0 *
        // 32768 would not fit: 1.0 becomes 32767 and -1.0 becomes -32768.
        auto *samples = reinterpret_cast<std::int16_t *>(out.data[0]);
        for (std::size_t i = 0; i < std::size_t(frames) * std::size_t(channels); ++i)
            samples[i] = std::int16_t(
                std::lrint(std::clamp(in[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
        break;
    }
    }
}

} // namespace

VideoMuxer::VideoMuxer(const std::string &path, Container container,
                       const VideoSettings &videoSettings,
                       const std::optional<AudioSettings> &audioSettings, SoundSupply sound)
    : sound(std::move(sound))
    , packet(av_packet_alloc())
    , framesPerSecond(videoSettings.framesPerSecond)
{
    quietFfmpegLogging();
    AVFormatContext *made = nullptr;
    const std::string url = localFileUrl(path);
    check(avformat_alloc_output_context2(&made, nullptr, muxerName(container), url.c_str()),
          "making the container");
    format.reset(made);
    // Both streams must exist before the headers are written. Opening the encoders ahead of the
    // file also means that settings they refuse are reported before avio_open2 creates anything.
    openVideo(videoSettings);
    if (audioSettings)
        openAudio(*audioSettings);
    AVDictionary *local = localFilesOnly();
    const int opened = avio_open2(&format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &local);
    // libavformat leaves the options it did not use in the dictionary, so it is freed before
    // check() can throw.
    av_dict_free(&local);
    check(opened, "creating the file");
    AVDictionary *options = nullptr;
    // The index first, so that playing can start before the whole file has arrived.
    if (container == Container::Mp4 || container == Container::Mov)
        av_dict_set(&options, "movflags", "+faststart", 0);
    // The muxer may replace the time bases of the streams here, which is why packets are rescaled
    // to the stream's time base when written.
    const int written = avformat_write_header(format.get(), &options);
    av_dict_free(&options);
    check(written, "writing the headers");
}

// Closes the file when finish() was not completed; no trailer is written then. After finish() the
// pointer is already null and nothing happens.
VideoMuxer::~VideoMuxer()
{
    if (format && format->pb)
        avio_closep(&format->pb);
}

// Negative libav results become exceptions. A full disk or a file over the size limit is recorded
// in noSpace before the throw, so the flag outlives the exception on an object already
// constructed.
void VideoMuxer::check(int result, const char *doing)
{
    if (result >= 0)
        return;
    if (result == AVERROR(ENOSPC) || result == AVERROR(EFBIG))
        noSpace = true;
    throw pictoreel::Error(std::string(doing) + " failed: " + ffmpegErrorText(result));
}

void VideoMuxer::openVideo(const VideoSettings &settings)
{
    const VideoCodec &codec = *settings.codec;
    const AVCodec *encoder = avcodec_find_encoder_by_name(codec.encoder);
    if (!encoder)
        throw pictoreel::Error(std::string("the encoder of ") + codec.name + " is missing");
    video.context.reset(avcodec_alloc_context3(encoder));
    AVCodecContext &context = *video.context;
    context.width = settings.width;
    context.height = settings.height;
    // One tick is one frame, so a frame's number serves directly as its pts.
    context.time_base = {1, settings.framesPerSecond};
    context.framerate = {settings.framesPerSecond, 1};
    context.pix_fmt = codec.pixelFormat;
    context.sample_aspect_ratio = {1, 1};
    // The caller's preset wins over the codec's default; an empty string means that none is passed
    // to the encoder.
    const std::string preset = !settings.preset.empty() ? settings.preset
        : codec.defaultPreset                           ? codec.defaultPreset
                                                        : "";
    if (std::string_view(codec.encoder) == "libx264")
        applyX264Memory(context,
                        x264MemoryFor(settings.width, settings.height, usableProcessors(), preset,
                                      settings.memory));
    else
        context.thread_count = 0;
    // An interval given by the caller wins even for a codec that defaults to key frames only.
    // Without either, the encoder's own default stays.
    if (settings.keyFrameEvery > 0)
        context.gop_size = settings.keyFrameEvery;
    else if (codec.keyFramesOnly)
        context.gop_size = 1;
    tagColours(context);
    // Containers with this flag keep the codec headers once in the stream description instead of
    // in the packets. The encoder must know before it is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // A negative default marks a codec without CRF; such a codec gets a fixed quantiser unless it
    // is lossless.
    if (codec.defaultCrf >= 0) {
        const int crf = settings.crf.value_or(codec.defaultCrf);
        if (crf < 0 || crf > codec.maxCrf)
            throw pictoreel::Error(std::string(codec.name) + " takes a CRF from 0 to "
                                   + std::to_string(codec.maxCrf) + ", not " + std::to_string(crf));
        av_opt_set_int(context.priv_data, "crf", crf, 0);
        if (codec.crfWithoutBitRate)
            context.bit_rate = 0; // constant quality
        if (codec.rowThreadsOption)
            av_opt_set_int(context.priv_data, codec.rowThreadsOption, 1, 0);
        // The final 0 keeps a value already set in the environment. The variable belongs to the
        // whole process and is set before the encoder is opened.
        if (codec.quietVariable)
            setenv(codec.quietVariable, "1", 0);
        if (codec.quietOption)
            av_opt_set(context.priv_data, codec.quietOption, codec.quietValue, 0);
    } else if (!codec.lossless) {
        // Fixed quantiser 2 (best) to 31 (worst).
        quantiser = FF_QP2LAMBDA * (31 - settings.quality * 29 / 100);
        // Quality 100 gives quantiser 2 and quality 0 gives 31, scaled to libavcodec's lambda
        // units. sendVideo() sets the same value on each picture.
        context.flags |= AV_CODEC_FLAG_QSCALE;
        context.global_quality = quantiser;
    }
    // An unknown name may fail here or only in avcodec_open2: libx264 takes its preset as plain
    // text and checks it on opening. That is why the error below names the caller's preset too.
    if (!preset.empty() && codec.presetOption
        && av_opt_set(context.priv_data, codec.presetOption, preset.c_str(), 0) < 0)
        throw pictoreel::Error("the preset " + preset + " is not one that " + codec.name
                               + " takes");
    if (const int opened = avcodec_open2(&context, encoder, nullptr); opened < 0)
        throw pictoreel::Error(std::string(codec.name) + " cannot encode these frames"
                               + (settings.preset.empty() ? "" : " with the preset " + preset)
                               + ": " + ffmpegErrorText(opened));
    video.stream = avformat_new_stream(format.get(), nullptr);
    // Copied after opening, because the encoder produces its global headers while it opens.
    check(avcodec_parameters_from_context(video.stream->codecpar, &context),
          "describing the video");
    video.stream->time_base = context.time_base;
    video.stream->avg_frame_rate = context.framerate;
    video.stream->r_frame_rate = context.framerate;
    video.stream->sample_aspect_ratio = context.sample_aspect_ratio;

    video.frame.reset(av_frame_alloc());
    video.frame->format = context.pix_fmt;
    video.frame->width = context.width;
    video.frame->height = context.height;
    check(av_frame_get_buffer(video.frame.get(), 0), "making a picture");
    // 4:2:0 pictures are filled by the converters of this program, other formats by libswscale in
    // writeFrame().
    ownConverter = context.pix_fmt == AV_PIX_FMT_YUV420P || context.pix_fmt == AV_PIX_FMT_YUVJ420P;
    // FFV1 carries its coder state from a key frame to the frames after it.
    intraOnly = codec.keyFramesOnly && context.gop_size <= 1;
    lastPacket.reset(av_packet_alloc());
}

void VideoMuxer::openAudio(const AudioSettings &settings)
{
    const AVCodec *encoder = avcodec_find_encoder_by_name(settings.codec->encoder);
    // A missing encoder and one without a usable sample format both end as AV_SAMPLE_FMT_NONE and
    // share one error.
    const AVSampleFormat sampleFormat
        = encoder ? encoderSampleFormat(*encoder) : AV_SAMPLE_FMT_NONE;
    if (sampleFormat == AV_SAMPLE_FMT_NONE)
        throw pictoreel::Error(std::string("the sound encoder ") + settings.codec->id
                               + " is missing");
    // From here on audio holds a value, which is what writeSoundUntil() and finish() test.
    Encoder &made = audio.emplace();
    made.context.reset(avcodec_alloc_context3(encoder));
    AVCodecContext &context = *made.context;
    context.sample_fmt = sampleFormat;
    context.sample_rate = settings.layout.sampleRate;
    av_channel_layout_default(&context.ch_layout, settings.layout.channels);
    context.time_base = {1, settings.layout.sampleRate};
    context.bit_rate = settings.bitRate > 0 ? settings.bitRate : settings.codec->defaultBitRate;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int opened = avcodec_open2(&context, encoder, nullptr); opened < 0)
        throw pictoreel::Error(std::string("the sound cannot be encoded as ") + settings.codec->id
                               + " at " + std::to_string(settings.layout.sampleRate)
                               + " Hz: " + ffmpegErrorText(opened));
    made.stream = avformat_new_stream(format.get(), nullptr);
    check(avcodec_parameters_from_context(made.stream->codecpar, &context), "describing the sound");
    made.stream->time_base = context.time_base;
    made.frame.reset(av_frame_alloc());
    made.frame->format = context.sample_fmt;
    made.frame->sample_rate = context.sample_rate;
    av_channel_layout_copy(&made.frame->ch_layout, &context.ch_layout);
    // A frame_size of 0 means that the encoder takes frames of any length, as PCM does; 1024 is
    // then used. Otherwise the encoder's own size has to be kept.
    made.frame->nb_samples = context.frame_size > 0 ? context.frame_size : 1024;
    check(av_frame_get_buffer(made.frame.get(), 0), "making a sound frame");
    // The size of this buffer also records the full frame length for sendSoundFrame(), as
    // nb_samples shrinks when the last frame is short.
    soundBuffer.resize(std::size_t(made.frame->nb_samples) * std::size_t(settings.layout.channels));
}

void VideoMuxer::writeFrame(const std::uint8_t *topRow, std::ptrdiff_t stride, int bytesPerPixel)
{
    AVFrame &picture = *video.frame;
    // The encoder may still hold the picture sent before.
    check(av_frame_make_writable(&picture), "making a picture");
    const AVCodecContext &context = *video.context;
    if (ownConverter) {
        bgrToYuv420(topRow, stride, bytesPerPixel, context.width, context.height, ownRange(),
                    writablePlanes(), ownMatrix());
    } else {
        const AVPixelFormat from = bytesPerPixel == 4 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
        // The old context is handed over: libswscale returns it when the parameters still match,
        // else frees it and makes a new one. Releasing it first prevents a double free. Nothing is
        // resized, so point sampling is enough.
        converter.reset(sws_getCachedContext(converter.release(), context.width, context.height,
                                             from, context.width, context.height, context.pix_fmt,
                                             SWS_POINT, nullptr, nullptr, nullptr));
        if (!converter)
            throw pictoreel::Error("the frames cannot be converted for this codec");
        const std::uint8_t *planes[1] = {topRow};
        const int strides[1] = {int(stride)};
        sws_scale(converter.get(), planes, strides, 0, context.height, picture.data,
                  picture.linesize);
    }
    sendVideo();
}

// Needs an encoder with 4:2:0 pictures, because the three planes are written without a look at
// ownConverter.
void VideoMuxer::writeJpegFrame(const JpegYcc420 &planes)
{
    check(av_frame_make_writable(video.frame.get()), "making a picture");
    const AVCodecContext &context = *video.context;
    jpegYccToYuv420(planes, context.width, context.height, ownRange(), writablePlanes(),
                    ownMatrix());
    sendVideo();
}

YuvRange VideoMuxer::ownRange() const
{
    return video.context->pix_fmt == AV_PIX_FMT_YUVJ420P ? YuvRange::Full : YuvRange::Limited;
}

// The BT.601 answer covers both SMPTE 170M and BT.470BG, whose matrix coefficients are the same.
YuvMatrix VideoMuxer::ownMatrix() const
{
    return video.context->colorspace == AVCOL_SPC_BT709 ? YuvMatrix::Bt709 : YuvMatrix::Bt601;
}

// Call this after av_frame_make_writable(), which may move the picture to new buffers and leave
// earlier pointers stale.
Yuv420Planes VideoMuxer::writablePlanes()
{
    const AVFrame &picture = *video.frame;
    return {picture.data[0],     picture.data[1],     picture.data[2],
            picture.linesize[0], picture.linesize[1], picture.linesize[2]};
}

// Shows the last frame for one more frame time, so a frame must have been written before. With
// dependent frames the unchanged picture is simply encoded again.
void VideoMuxer::repeatFrame()
{
    if (!intraOnly) {
        sendVideo();
        return;
    }
    // Every packet of an intra-only codec stands alone: the frame's own packet is written
    // again, at once when it is out of the encoder, else when it comes.
    const std::int64_t at = videoFrames++;
    // If frame 5 is still in the encoder, two repeats raise its count to 2 and videoFrames to 8;
    // drain() later writes its packet at 5, 6 and 7. If it has come out, lastPacket holds it and
    // is written at once.
    if (!awaiting.empty() && awaiting.back().pts == lastSentPts)
        ++awaiting.back().repeats;
    else
        writeVideoPacket(*lastPacket, at);
    writeSoundUntil(videoFrames);
}

void VideoMuxer::sendVideo()
{
    AVFrame &picture = *video.frame;
    picture.pts = videoFrames;
    if (quantiser)
        picture.quality = quantiser;
    check(avcodec_send_frame(video.context.get(), &picture), "encoding a frame");
    lastSentPts = videoFrames;
    // Queued before drain(), which pairs each packet with the front entry and may receive this
    // frame's packet straight away.
    if (intraOnly)
        awaiting.push_back({videoFrames, 0});
    // Counted before the sound is written, so that the sound reaches the end of this frame and not
    // just its start.
    ++videoFrames;
    drain(video);
    writeSoundUntil(videoFrames);
}

// Keeps the sound level with the frames written, so that the two stay interleaved closely.
void VideoMuxer::writeSoundUntil(std::int64_t frames)
{
    if (!audio)
        return;
    const std::int64_t rate = audio->context->sample_rate;
    // Compares soundFrames / rate with frames / framesPerSecond by cross-multiplying, which avoids
    // rounding. At 25 frames per second and 48000 Hz, one frame needs 1920 sample frames, so
    // blocks of 1024 stop at 2048; the lead stays under one block.
    while (!soundEnded && soundFrames * framesPerSecond < frames * rate)
        soundEnded = !sendSoundFrame();
}

// Encodes one block and returns whether more may follow. False means that the supply has ended,
// though a last short block may still have been sent.
bool VideoMuxer::sendSoundFrame()
{
    AVFrame &frame = *audio->frame;
    const int channels = audio->context->ch_layout.nb_channels;
    const int wanted = int(soundBuffer.size()) / channels;
    int got = 0;
    // The supply may return less than asked, so it is called until the block is full or it returns
    // 0. An encoder with a fixed frame size accepts a short frame only as the last.
    while (got < wanted) {
        const int more
            = sound(soundBuffer.data() + std::size_t(got) * std::size_t(channels), wanted - got);
        if (more == 0)
            break;
        got += more;
    }
    if (got == 0)
        return false;
    check(av_frame_make_writable(&frame), "making a sound frame");
    frame.nb_samples = got;
    storeSamples(soundBuffer.data(), got, channels, frame);
    frame.pts = soundFrames;
    soundFrames += got;
    check(avcodec_send_frame(audio->context.get(), &frame), "encoding the sound");
    drain(*audio);
    return got == wanted;
}

void VideoMuxer::writeVideoPacket(const AVPacket &source, std::int64_t pts)
{
    // Adds a reference to the source's data, so lastPacket keeps its own times and can be written
    // again. The shared packet must be empty here, as av_packet_ref does not release what it held.
    check(av_packet_ref(packet.get(), &source), "copying a frame");
    // Decoding and presentation times are equal because intra-only frames are not reordered.
    packet->pts = packet->dts = pts;
    av_packet_rescale_ts(packet.get(), video.context->time_base, video.stream->time_base);
    packet->stream_index = video.stream->index;
    check(av_interleaved_write_frame(format.get(), packet.get()), "writing");
}

// Writes out what the encoder has ready. It stops when the encoder wants more input, or at its end
// after a flush.
void VideoMuxer::drain(Encoder &encoder)
{
    for (;;) {
        const int received = avcodec_receive_packet(encoder.context.get(), packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        check(received, "encoding");
        // One tick is one frame here, so this must come before rescaling. It gives the last frame
        // a length too.
        if (&encoder == &video && packet->duration == 0)
            packet->duration = 1;
        if (&encoder == &video && intraOnly && !awaiting.empty()) {
            // The packets of an intra-only codec come in the order of their frames.
            const Awaited frame = awaiting.front();
            awaiting.pop_front();
            av_packet_unref(lastPacket.get());
            check(av_packet_ref(lastPacket.get(), packet.get()), "copying a frame");
            // Empties the shared packet, which writeVideoPacket() fills again for each copy.
            av_packet_unref(packet.get());
            // Copy 0 is the frame itself, the others are the repeats asked for while it was in the
            // encoder.
            for (int copy = 0; copy <= frame.repeats; ++copy)
                writeVideoPacket(*lastPacket, frame.pts + copy);
            continue;
        }
        av_packet_rescale_ts(packet.get(), encoder.context->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        check(av_interleaved_write_frame(format.get(), packet.get()), "writing");
    }
}

// Call once, after the last frame, since the encoders take no more input once flushed.
void VideoMuxer::finish()
{
    // A sound kept whole may last longer than the frames.
    while (audio && !soundEnded)
        soundEnded = !sendSoundFrame();
    // A null frame tells the encoder that no more will come, so it releases the packets it holds
    // back. Both encoders must be drained before the trailer, which describes what was written.
    check(avcodec_send_frame(video.context.get(), nullptr), "encoding the last frames");
    drain(video);
    if (audio) {
        check(avcodec_send_frame(audio->context.get(), nullptr), "encoding the sound");
        drain(*audio);
    }
    check(av_write_trailer(format.get()), "writing the index");
    // Closing flushes buffered data, so a full disk may show only now; the result is checked for
    // that reason.
    check(avio_closep(&format->pb), "closing the file");
}

} // namespace media
