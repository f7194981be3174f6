/*
 * Sets up a libavcodec decoder from a wave format and reduces the sample types it yields to 16
 * bits. A run of bytes is cut into packets in one of three ways: by the codec's parser, as a
 * single packet when there is no block size, or in whole blocks. Each packet then goes through
 * decodePacket, and the frames it gives through appendFrame. Incomplete packets wait in the parser
 * or in `pending`, so runs must come in stream order, with a flush at each jump.
 */
#include "player/wave_decoder.h"

#include "media/ffmpeg_error.h"
#include "vfw/avifile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// The format tag, looking through the extensible wrapper to its sub-format.
std::uint16_t effectiveTag(const vfw::WAVEFORMATEX &header, const std::vector<std::uint8_t> &format)
{
    // The 6 bytes skipped after the header are the valid-bits word and the channel mask. The
    // sub-format GUID that follows begins with the ordinary tag.
    constexpr std::size_t subFormatOffset = sizeof(vfw::WAVEFORMATEX) + 6;
    if (header.wFormatTag != WAVE_FORMAT_EXTENSIBLE || format.size() < subFormatOffset + 2)
        return header.wFormatTag;
    // Low byte first: the bytes 03 00 give tag 3, float.
    return std::uint16_t(format[subFormatOffset] | format[subFormatOffset + 1] << 8);
}

// The PCM and float tags say nothing of the sample width, so `bits` picks the codec for them.
// Other tags are looked up in FFmpeg's RIFF table, which gives AV_CODEC_ID_NONE for an unknown
// one.
AVCodecID codecFor(std::uint16_t tag, int bits)
{
    if (tag == vfw::WAVE_FORMAT_PCM) {
        switch (bits) {
        case 8:
            return AV_CODEC_ID_PCM_U8;
        case 16:
            return AV_CODEC_ID_PCM_S16LE;
        case 24:
            return AV_CODEC_ID_PCM_S24LE;
        case 32:
            return AV_CODEC_ID_PCM_S32LE;
        default:
            return AV_CODEC_ID_NONE;
        }
    }
    if (tag == WAVE_FORMAT_IEEE_FLOAT)
        return bits == 64 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F32LE;
    // The list must end with a null pointer, as av_codec_get_id walks it until it finds one.
    const AVCodecTag *const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    return av_codec_get_id(tables, tag);
}

std::int16_t toS16(std::uint8_t v)
{
    // 8-bit samples are unsigned with silence at 128: 128 gives 0, 0 gives -32768 and 255 gives
    // 32512.
    return std::int16_t((int(v) - 128) << 8);
}
std::int16_t toS16(std::int16_t v)
{
    return v;
}
std::int16_t toS16(std::int32_t v)
{
    // Keeps the upper half. FFmpeg delivers 24-bit PCM in the upper bits of 32, so this suits it
    // as well.
    return std::int16_t(v >> 16);
}
std::int16_t toS16(std::int64_t v)
{
    return std::int16_t(v >> 48);
}
// Float samples arrive here too, by promotion to double. 0.5 gives 16384, while 1.0 scales to
// 32768 and is clamped to 32767, as it would otherwise wrap to the negative end.
std::int16_t toS16(double v)
{
    return std::int16_t(std::clamp(std::lrint(v * 32768.0), -32768L, 32767L));
}

// Writes nb_samples * channels values, so `out` must have that much room. Planar frames keep each
// channel in its own plane; packed ones mix them in plane 0, where sample 3 of channel 1 in stereo
// is at index 3 * 2 + 1 = 7.
template <typename Sample>
void interleave(const AVFrame &frame, int channels, bool planar, std::int16_t *out)
{
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            const Sample value = planar
                ? reinterpret_cast<const Sample *>(frame.extended_data[c])[i]
                : reinterpret_cast<const Sample *>(frame.extended_data[0])[i * channels + c];
            *out++ = toS16(value);
        }
    }
}

} // namespace

WaveDecoder::~WaveDecoder() = default;

std::unique_ptr<WaveDecoder> WaveDecoder::create(const std::vector<std::uint8_t> &format,
                                                 std::string *refusal)
{
    media::quietFfmpegLogging();
    vfw::WAVEFORMATEX header;
    // 16 bytes reach through wBitsPerSample, the last field needed when there are no extra bytes.
    if (format.size() < 16)
        return nullptr;
    // A format shorter than the header leaves cbSize unset. It is read below only when the format
    // is longer than the header.
    std::memcpy(&header, format.data(), std::min(format.size(), sizeof header));
    if (header.nChannels == 0 || header.nSamplesPerSec == 0)
        return nullptr;
    const AVCodecID id = codecFor(effectiveTag(header, format), header.wBitsPerSample);
    const AVCodec *codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
    if (!codec)
        return nullptr;

    std::unique_ptr<WaveDecoder> decoder(new WaveDecoder);
    decoder->context.reset(avcodec_alloc_context3(codec));
    AVCodecContext *context = decoder->context.get();
    if (!context)
        return nullptr;
    // These fields must be set before the codec is opened: raw and block formats carry no header
    // of their own from which a decoder could learn them.
    context->sample_rate = int(header.nSamplesPerSec);
    av_channel_layout_default(&context->ch_layout, header.nChannels);
    context->block_align = header.nBlockAlign;
    context->bit_rate = std::int64_t(header.nAvgBytesPerSec) * 8;
    context->bits_per_coded_sample = header.wBitsPerSample;
    // cbSize is only a claim, so it is capped by the bytes present: a cbSize of 32 with 10 bytes
    // following gives 10.
    const std::size_t extraSize = format.size() > sizeof header
        ? std::min<std::size_t>(header.cbSize, format.size() - sizeof header)
        : 0;
    if (extraSize > 0) {
        // Allocated with FFmpeg's allocator because the context takes ownership and frees it. The
        // zeroed padding is required, since decoders may read past the end.
        context->extradata
            = static_cast<std::uint8_t *>(av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context->extradata)
            return nullptr;
        std::memcpy(context->extradata, format.data() + sizeof header, extraSize);
        context->extradata_size = int(extraSize);
    }
    if (const int opened = avcodec_open2(context, codec, nullptr); opened < 0) {
        // The only place that writes `refusal`; the other null returns leave it as the caller had
        // it.
        if (refusal)
            *refusal = "the " + std::string(codec->name)
                + " decoder refused it: " + media::ffmpegErrorText(opened);
        return nullptr;
    }
    decoder->frame.reset(av_frame_alloc());
    decoder->packet.reset(av_packet_alloc());
    if (!decoder->frame || !decoder->packet)
        return nullptr;
    // Null for a codec that has no parser, which is how decode() chooses its route.
    decoder->parser.reset(av_parser_init(id));
    decoder->packetSize = header.nBlockAlign;
    // The ids in this range are FFmpeg's PCM family, including A-law and mu-law, where no block
    // boundary matters to the decoder.
    decoder->isPlainPcm = id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
    return decoder;
}

int WaveDecoder::sampleRate() const
{
    return context->sample_rate;
}

int WaveDecoder::channels() const
{
    return context->ch_layout.nb_channels;
}

void WaveDecoder::decode(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &out)
{
    if (parser) {
        // The parser reads a little past the end of what it is given: hand it a padded copy.
        parseBuffer.assign(data, data + size);
        parseBuffer.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        data = parseBuffer.data();
        while (size > 0) {
            std::uint8_t *packetData = nullptr;
            int packetBytes = 0;
            const int used
                = av_parser_parse2(parser.get(), context.get(), &packetData, &packetBytes, data,
                                   int(size), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0)
                return;
            data += used;
            size -= std::size_t(used);
            // No bytes means the packet is still incomplete: the parser has kept what it consumed
            // and joins it to the next input.
            if (packetBytes > 0)
                decodePacket(packetData, std::size_t(packetBytes), out);
        }
        return;
    }
    if (packetSize == 0) {
        decodePacket(data, size, out);
        return;
    }
    // Whole blocks of the stream's block size, one packet each; a part block waits for the
    // next run. Plain sample formats take any number of blocks in one packet.
    pending.insert(pending.end(), data, data + size);
    // With blocks of 4 bytes and 10 pending, `whole` is 8: one packet of 8 for plain PCM, two of 4
    // otherwise. The last 2 bytes stay pending.
    const std::size_t whole = pending.size() / packetSize * packetSize;
    const std::size_t step = isPlainPcm ? whole : packetSize;
    std::size_t offset = 0;
    for (; step > 0 && offset < whole; offset += step)
        decodePacket(pending.data() + offset, step, out);
    pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(offset));
}

void WaveDecoder::flush()
{
    pending.clear();
    avcodec_flush_buffers(context.get());
    // A parser may hold the start of a packet and has no call to empty it, so a new one replaces
    // it.
    if (parser)
        parser.reset(av_parser_init(context->codec_id));
}

void WaveDecoder::decodePacket(const std::uint8_t *data, std::size_t size,
                               std::vector<std::uint8_t> &out)
{
    // The decoder may read past the end of the packet: give it a padded copy.
    if (av_new_packet(packet.get(), int(size)) < 0)
        return;
    std::memcpy(packet->data, data, size);
    // A packet the decoder rejects is dropped, and decoding goes on with the next one.
    if (avcodec_send_packet(context.get(), packet.get()) == 0) {
        // One packet may give no frame or several. Taking them all leaves the decoder ready to
        // accept the next packet.
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            appendFrame(out);
            av_frame_unref(frame.get());
        }
    }
    av_packet_unref(packet.get());
}

void WaveDecoder::appendFrame(std::vector<std::uint8_t> &out)
{
    const int frameChannels = frame->ch_layout.nb_channels;
    // The device was opened with the format's channel count; a frame that differs is dropped.
    if (frameChannels != channels())
        return;
    const std::size_t first = out.size();
    // Two bytes per value: 1024 stereo samples add 4096 bytes.
    out.resize(first + std::size_t(frame->nb_samples) * std::size_t(frameChannels) * 2);
    // Taken after the resize, which may move the storage.
    auto *target = reinterpret_cast<std::int16_t *>(out.data() + first);
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    // The packed equivalent lets planar and packed variants share a case; `planar` tells
    // interleave which it is.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        interleave<std::uint8_t>(*frame, frameChannels, planar, target);
        break;
    case AV_SAMPLE_FMT_S16:
        interleave<std::int16_t>(*frame, frameChannels, planar, target);
        break;
    case AV_SAMPLE_FMT_S32:
        interleave<std::int32_t>(*frame, frameChannels, planar, target);
        break;
    case AV_SAMPLE_FMT_S64:
        interleave<std::int64_t>(*frame, frameChannels, planar, target);
        break;
    case AV_SAMPLE_FMT_FLT:
        interleave<float>(*frame, frameChannels, planar, target);
        break;
    case AV_SAMPLE_FMT_DBL:
        interleave<double>(*frame, frameChannels, planar, target);
        break;
    default:
        // Takes back the room added above, so an unhandled sample type adds nothing.
        out.resize(first);
        break;
    }
}
