/*
 * Lists the compressors on offer and turns packed DIB frames into packets through libavcodec.
 * create configures and opens the encoder from a table entry and builds the stream format. encode
 * converts a frame into the shared picture, send numbers and submits it, and drain passes finished
 * packets to the caller's sink. Because packets may come out several frames late, repeats of a
 * frame still inside the encoder are counted in owedRepeats and written by drain right after its
 * packet. flush comes after the last frame.
 */
#include "vfw/video_encoder.h"

#include "media/ffmpeg_error.h"
#include "media/x264_memory.h"
#include "media/yuv420_conversion.h"
#include "vfw/failure_detail.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/rational.h>
}

#include <cstring>
#include <optional>
#include <string>

namespace vfw {
namespace {

// The frame sides each encoder refuses were found by trying it: 4:2:0 chroma in x264 needs
// even sides, Cinepak and Video 1 code blocks of 4 x 4, MPEG-4 Part 2 codes sides below 8192
// and JPEG keeps them in 16 bits. Every depth is widened to 24 bits before encoding.
constexpr CompressorEntry specs[] = {
    {"raw", comptypeDIB, "Full Frames (Uncompressed)", nullptr, AV_PIX_FMT_NONE, true, false, false,
     false, true},
    {"mjpeg", mmioFOURCC('M', 'J', 'P', 'G'), "Motion JPEG", "mjpeg", AV_PIX_FMT_YUVJ420P, false,
     true, false, true, true, FrameSides(1, 1, 65535)},
    {"ffv1", mmioFOURCC('F', 'F', 'V', '1'), "FFV1 (lossless)", "ffv1", AV_PIX_FMT_BGR0, true,
     false, true, false, true},
    {"huffyuv", mmioFOURCC('H', 'F', 'Y', 'U'), "HuffYUV (lossless)", "huffyuv", AV_PIX_FMT_RGB24,
     true, false, false, false, true},
    {"utvideo", mmioFOURCC('U', 'L', 'R', 'G'), "Ut Video (lossless)", "utvideo", AV_PIX_FMT_GBRP,
     true, false, false, false, true},
    {"mpeg4", mmioFOURCC('F', 'M', 'P', '4'), "MPEG-4 Part 2", "mpeg4", AV_PIX_FMT_YUV420P, false,
     true, true, true, false, FrameSides(1, 1, 8191)},
    {"h264", mmioFOURCC('H', '2', '6', '4'), "H.264 (x264)", "libx264", AV_PIX_FMT_YUV420P, false,
     true, true, true, false, FrameSides(2, 2, 0), QualityScale::RateFactor, "fast", false, true},
    {"msvideo1", mmioFOURCC('C', 'R', 'A', 'M'), "Microsoft Video 1", "msvideo1",
     AV_PIX_FMT_RGB555LE, false, false, true, false, false, FrameSides(4, 4, 0),
     QualityScale::Quantiser, nullptr, true},
    {"cinepak", mmioFOURCC('c', 'v', 'i', 'd'), "Cinepak", "cinepak", AV_PIX_FMT_RGB24, false,
     false, true, false, false, FrameSides(4, 4, 0)},
};

// Stands in for a quality above ICQUALITY_HIGH, such as the "default" value of -1 read as
// unsigned.
constexpr std::uint32_t defaultQuality = 7500;

// A plain 16-bit DIB holds 5-5-5 pixels, not 5-6-5, and the fourth byte of a 32-bit pixel carries
// no alpha.
AVPixelFormat sourceFormat(int bits)
{
    switch (bits) {
    case 16:
        return AV_PIX_FMT_RGB555LE;
    case 32:
        return AV_PIX_FMT_BGR0;
    default:
        return AV_PIX_FMT_BGR24; // 24 bits, and 1/4/8 bits once expanded
    }
}

// The 4:2:0 formats our own converter fills.
std::optional<media::YuvRange> yuv420Range(AVPixelFormat format)
{
    // The J format uses all of 0 to 255, the other the narrower video range. No value sends the
    // frame through swscale instead.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return media::YuvRange::Full;
    case AV_PIX_FMT_YUV420P:
        return media::YuvRange::Limited;
    default:
        return std::nullopt;
    }
}

// Has to run before the encoder is opened, which reads these settings. lambda is set only on the
// quantiser path; a rate factor leaves it at -1, and send() then puts no quality on the pictures.
void applyQuality(AVCodecContext &context, const CompressorEntry &entry, std::uint32_t quality,
                  int &lambda)
{
    // The scale is turned round, as a lower factor is better: with ICQUALITY_HIGH at 10000,
    // quality 7500 gives 10 + 2500 * 41 / 10000 = 20.
    if (entry.qualityScale == QualityScale::RateFactor) {
        // Constant rate factor 10 (best) to 51 (worst).
        const int crf = 10 + int((ICQUALITY_HIGH - quality) * 41 / ICQUALITY_HIGH);
        av_opt_set_int(context.priv_data, "crf", crf, 0);
        return;
    }
    // Fixed quantiser 2 (best) to 31 (worst).
    const int qscale = 31 - int(quality * 29 / ICQUALITY_HIGH);
    // Lambda units are 118 to one quantiser step, so quality 7500, which gives quantiser 31 - 21 =
    // 10, becomes 1180. The value is also returned for send() to set on each picture.
    context.flags |= AV_CODEC_FLAG_QSCALE;
    lambda = FF_QP2LAMBDA * qscale;
    context.global_quality = lambda;
}

// The compressor's own settings, when given: for H.264, the memory x264 may hold.
media::EncoderMemory encoderMemoryOf(const AVICOMPRESSOPTIONS &options)
{
    // The block is read only when its size matches exactly; otherwise the normal setting applies.
    if (options.lpParms && options.cbParms == sizeof(media::EncoderMemory))
        return *static_cast<const media::EncoderMemory *>(options.lpParms);
    return media::EncoderMemory::Normal;
}

} // namespace

std::span<const CompressorEntry> compressorTable()
{
    return specs;
}

bool isAvailable(const CompressorEntry &entry)
{
    // Uncompressed frames need no encoder; the others depend on what the FFmpeg build contains.
    return !entry.encoder || avcodec_find_encoder_by_name(entry.encoder);
}

HRESULT VideoEncoder::create(const CompressorEntry &entry, const AVICOMPRESSOPTIONS &options,
                             const AVISTREAMINFO &info, int width, int height,
                             std::unique_ptr<VideoEncoder> &encoder)
{
    media::quietFfmpegLogging();
    const AVCodec *codec = entry.encoder ? avcodec_find_encoder_by_name(entry.encoder) : nullptr;
    // The uncompressed entry also ends here, since it names no encoder.
    if (!codec)
        return AVIERR_NOCOMPRESSOR;
    std::unique_ptr<VideoEncoder> made(new VideoEncoder);
    // Frame threads where the codec has them; a codec that refuses is opened single-threaded.
    for (const int threads : {0, 1}) {
        // Each attempt starts from a new context, so nothing from a failed open carries over and
        // every setting below is applied again.
        made->context.reset(avcodec_alloc_context3(codec));
        if (!made->context)
            return AVIERR_MEMORY;
        AVCodecContext &context = *made->context;
        context.width = width;
        context.height = height;
        context.pix_fmt = entry.pixelFormat;
        context.codec_tag = entry.fourcc;
        // The time base is seconds per frame, the inverse of the AVI rate. MPEG-4 Part 2 allows no
        // denominator above 65535, so larger terms are reduced: 40000 / 1000000 becomes 1 / 25.
        av_reduce(&context.time_base.num, &context.time_base.den, info.dwScale, info.dwRate, 65535);
        context.framerate = av_inv_q(context.time_base);
        // Without B-frames packets leave in the order the frames went in. The AVI layout and the
        // matching of owedRepeats to packets both rest on that.
        context.max_b_frames = 0;
        context.thread_count = threads;
        if (entry.keyFrames && options.dwKeyFrameEvery > 0) {
            // The cap keeps a huge unsigned spacing from turning into a negative int.
            const int spacing = int(std::min<std::uint32_t>(options.dwKeyFrameEvery, 100000));
            context.gop_size = spacing;
            // This encoder counts the frames between key frames: for a key frame every 5 frames, 4
            // must pass in between.
            if (entry.keyFramesByMinimumSpacing)
                context.keyint_min = spacing - 1;
        }
        // A data rate takes precedence over quality; setting both would give the encoder two
        // conflicting targets. Widening before the multiplication by 8 keeps large byte rates from
        // wrapping.
        const bool rateSet = entry.dataRate && (options.dwFlags & AVICOMPRESSF_DATARATE)
            && options.dwBytesPerSecond > 0;
        if (rateSet)
            context.bit_rate = std::int64_t(options.dwBytesPerSecond) * 8;
        if (entry.preset)
            av_opt_set(context.priv_data, "preset", entry.preset, 0);
        // The bound is worked out for the threaded attempt only. The single-threaded retry goes
        // without it.
        if (entry.framesHeldBySize && threads == 0)
            media::applyX264Memory(context,
                                   media::x264MemoryFor(width, height, media::usableProcessors(),
                                                        entry.preset ? entry.preset : "medium",
                                                        encoderMemoryOf(options)));
        if (entry.quality && !rateSet)
            applyQuality(context, entry,
                         options.dwQuality <= ICQUALITY_HIGH ? options.dwQuality : defaultQuality,
                         made->quality);
        const int opened = avcodec_open2(made->context.get(), codec, nullptr);
        if (opened == 0)
            break;
        // A failure with automatic threading is not reported, as the second attempt may succeed.
        // Only the error of the last attempt is kept as the detail.
        if (threads == 1) {
            noteFailureDetail(std::string(entry.name) + " would not start for frames of "
                              + std::to_string(width) + " x " + std::to_string(height) + ": "
                              + media::ffmpegErrorText(opened));
            return AVIERR_COMPRESSOR;
        }
    }
    // Codecs with a key frame setting carry state from frame to frame unless every one is key.
    const AVCodecDescriptor *descriptor = avcodec_descriptor_get(codec->id);
    // FFV1 therefore reuses packets only with a key frame spacing of 1, while HuffYUV, which has
    // no such setting, qualifies through its intra-only descriptor.
    const bool everyFrameKey = entry.keyFrames
        ? made->context->gop_size == 1
        : descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    made->reuse = entry.reusableKeyPackets && everyFrameKey;
    made->picture.reset(av_frame_alloc());
    made->packet.reset(av_packet_alloc());
    if (!made->picture || !made->packet)
        return AVIERR_MEMORY;
    // av_frame_get_buffer sizes the planes from these three fields, so they come first.
    made->picture->width = width;
    made->picture->height = height;
    made->picture->format = entry.pixelFormat;
    if (av_frame_get_buffer(made->picture.get(), 0) < 0)
        return AVIERR_MEMORY;

    // Read after opening, because the encoder fills in its bit depth and extra data only then.
    const AVCodecContext &context = *made->context;
    BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount
        = std::uint16_t(context.bits_per_coded_sample > 0 ? context.bits_per_coded_sample : 24);
    header.biCompression = entry.fourcc;
    // Three bytes per pixel whatever the codec: 640 x 480 gives 921600.
    header.biSizeImage = std::uint32_t(std::size_t(width) * std::size_t(height) * 3);
    // biSize covers the extra data as well, so it can exceed the 40 bytes of the plain header: 30
    // bytes of extra data make it 70. A reader must not take it for the header's own length.
    header.biSize = std::uint32_t(sizeof header + std::size_t(context.extradata_size));
    made->formatBlock.resize(sizeof header);
    std::memcpy(made->formatBlock.data(), &header, sizeof header);
    if (context.extradata_size > 0)
        made->formatBlock.insert(made->formatBlock.end(), context.extradata,
                                 context.extradata + context.extradata_size);
    encoder = std::move(made);
    return AVIERR_OK;
}

HRESULT VideoEncoder::encode(const PackedDib &frame, const PacketSink &sink)
{
    const BITMAPINFOHEADER &header = frame.header();
    if (header.biWidth != context->width || std::abs(header.biHeight) != context->height)
        return AVIERR_BADFORMAT;
    // Declared at this level because pixels points into it until the conversion is done.
    std::vector<std::uint8_t> expanded;
    const std::uint8_t *pixels = frame.bytes.data() + frame.pixelOffset;
    int bits = header.biBitCount;
    if (bits <= 8) {
        DibFormat format;
        format.header = header;
        // The colours that sit between the header and the pixels; 0 means a full table.
        format.palette.resize((frame.pixelOffset - sizeof header) / sizeof(RGBQUAD));
        // With a 40-byte header, pixels at offset 104 leave 64 bytes, which is 16 colours.
        std::memcpy(format.palette.data(), frame.bytes.data() + sizeof header,
                    format.palette.size() * sizeof(RGBQUAD));
        expanded = expandToBgr24(format, pixels);
        pixels = expanded.data();
        bits = 24;
    }
    // Must come before any pixel is written, as the encoder may still be reading the previous
    // frame from the same buffer.
    if (!writablePicture())
        return AVIERR_MEMORY;
    // DIB rows run bottom-up: start at the last row and step backwards.
    const std::ptrdiff_t stride = std::ptrdiff_t(dibStride(context->width, bits));
    // For 3 rows of 16 bytes this points at offset 32, and the negative stride then leads to 16
    // and 0.
    const std::uint8_t *top = pixels + std::size_t(context->height - 1) * std::size_t(stride);
    const auto range = yuv420Range(context->pix_fmt);
    // The converter steps through whole bytes per pixel, 3 or 4, so 16-bit frames go through
    // swscale even for a 4:2:0 encoder.
    if (range && (bits == 24 || bits == 32)) {
        media::bgrToYuv420(top, -stride, bits / 8, context->width, context->height, *range,
                           {picture->data[0], picture->data[1], picture->data[2],
                            picture->linesize[0], picture->linesize[1], picture->linesize[2]});
    } else {
        // The call either returns the old context, when the parameters are unchanged, or frees it
        // and makes another. The pointer has to be released first, or it would be freed twice.
        converter.reset(sws_getCachedContext(converter.release(), context->width, context->height,
                                             sourceFormat(bits), context->width, context->height,
                                             context->pix_fmt, SWS_BILINEAR | SWS_ACCURATE_RND,
                                             nullptr, nullptr, nullptr));
        if (!converter)
            return AVIERR_MEMORY;
        const std::uint8_t *planes[4] = {top};
        const int strides[4] = {-int(stride)};
        sws_scale(converter.get(), planes, strides, 0, context->height, picture->data,
                  picture->linesize);
    }
    return send(sink);
}

HRESULT VideoEncoder::send(const PacketSink &sink)
{
    // The time stamp is a plain frame count in time base units. A nextPts of 0 also tells
    // repeatLast() that nothing was submitted yet.
    picture->pts = nextPts++;
    // The first frame is asked to be a key frame; for later ones the encoder decides.
    picture->pict_type = picture->pts == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (quality >= 0)
        picture->quality = quality;
    if (const int sent = avcodec_send_frame(context.get(), picture.get()); sent < 0)
        return encoderFailed(sent);
    // Each accepted frame gets its entry before drain() runs, since its packet may come out at
    // once and takes the front entry away.
    if (reuse)
        owedRepeats.push_back(0);
    return drain(sink);
}

HRESULT VideoEncoder::encoderFailed(int code) const
{
    noteFailureDetail("the encoder " + std::string(context->codec->name)
                      + " failed while compressing: " + media::ffmpegErrorText(code));
    return AVIERR_COMPRESSOR;
}

bool VideoEncoder::writablePicture()
{
    if (av_frame_is_writable(picture.get()))
        return true;
    // The encoder still holds the frame before: take a new buffer rather than a copy of it,
    // since every pixel is written again.
    const int width = picture->width, height = picture->height, format = picture->format;
    // Unreferencing clears the size and format along with the buffer, which is why they were saved
    // above.
    av_frame_unref(picture.get());
    picture->width = width;
    picture->height = height;
    picture->format = format;
    return av_frame_get_buffer(picture.get(), 0) == 0;
}

HRESULT VideoEncoder::repeatLast(const PacketSink &sink)
{
    if (nextPts == 0)
        return AVIERR_INTERNAL;
    // ffmpeg drops empty chunks from its index and then shows the wrong number of frames, so a
    // codec whose frames depend on others codes the repeat; the picture is already converted.
    if (!reuse)
        return send(sink);
    // The packet it repeats has not come out yet: it goes out right after it.
    if (!owedRepeats.empty()) {
        // The newest entry is the frame being repeated. With A and B still inside and B repeated
        // twice, the counts go from 0, 0 to 0, 2, and drain() writes A, B, B, B.
        ++owedRepeats.back();
        return AVIERR_OK;
    }
    // An empty queue means every submitted frame has come out, so lastPacket belongs to the latest
    // one.
    return sink(lastPacket.data(), lastPacket.size(), lastKey);
}

HRESULT VideoEncoder::flush(const PacketSink &sink)
{
    // A null frame marks the end of the stream: the encoder gives up what it holds and takes no
    // more frames.
    if (const int sent = avcodec_send_frame(context.get(), nullptr); sent < 0)
        return encoderFailed(sent);
    return drain(sink);
}

HRESULT VideoEncoder::drain(const PacketSink &sink)
{
    for (;;) {
        const int result = avcodec_receive_packet(context.get(), packet.get());
        // Both are normal ends: EAGAIN means the encoder wants another frame first, EOF that a
        // flush has emptied it.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return AVIERR_OK;
        if (result < 0)
            return encoderFailed(result);
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        const HRESULT written = sink(packet->data, std::size_t(packet->size), key);
        if (written == AVIERR_OK && reuse) {
            // Copied because the packet's own buffer is released just below, while a repeat may be
            // asked for much later.
            lastPacket.assign(packet->data, packet->data + packet->size);
            lastKey = key;
        }
        av_packet_unref(packet.get());
        if (written != AVIERR_OK)
            return written;
        // The front entry belongs to the packet just written, as both follow frame order. Its
        // repeats must go out before the next packet replaces lastPacket.
        if (reuse && !owedRepeats.empty()) {
            const int repeats = owedRepeats.front();
            owedRepeats.pop_front();
            for (int i = 0; i < repeats; ++i) {
                if (const HRESULT again = sink(lastPacket.data(), lastPacket.size(), lastKey))
                    return again;
            }
        }
    }
}

} // namespace vfw
