#include "vfw/frame_decoder.h"

#include "vfw/handles.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <cstring>
#include <mutex>

namespace vfw {
namespace {

AVCodecID codecFor(const BITMAPINFOHEADER &header, FOURCC handler)
{
    const AVCodecTag *const tags[] = {avformat_get_riff_video_tags(), nullptr};
    AVCodecID id = av_codec_get_id(tags, header.biCompression);
    if (id == AV_CODEC_ID_NONE)
        id = av_codec_get_id(tags, handler);
    return id;
}

// Uncompressed frames are sometimes labelled with a FourCC instead of BI_RGB.
bool isRawLabel(std::uint32_t compression)
{
    return compression == mmioFOURCC('D', 'I', 'B', ' ')
        || compression == mmioFOURCC('R', 'G', 'B', ' ')
        || compression == mmioFOURCC('R', 'A', 'W', ' ');
}

} // namespace

void quietFfmpegLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

std::unique_ptr<GetFrame> GetFrame::open(std::shared_ptr<const StreamData> stream)
{
    if (!stream || !stream->isVideo())
        return nullptr;
    auto format = parseDibFormat(stream->format);
    if (!format)
        return nullptr;
    if (isRawLabel(format->header.biCompression))
        format->header.biCompression = BI_RGB;
    std::unique_ptr<GetFrame> getFrame(new GetFrame(std::move(stream), std::move(*format)));
    if (!getFrame->format.isPlainRgb() && !getFrame->openDecoder())
        return nullptr;
    return getFrame;
}

GetFrame::GetFrame(std::shared_ptr<const StreamData> stream, DibFormat format)
    : stream(std::move(stream))
    , format(std::move(format))
{ }

bool GetFrame::openDecoder()
{
    quietFfmpegLogging();
    const AVCodec *codec = avcodec_find_decoder(codecFor(format.header, stream->info.fccHandler));
    if (!codec)
        return false;
    decoder.reset(avcodec_alloc_context3(codec));
    decoded.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!decoder || !decoded || !packet)
        return false;
    decoder->width = format.width();
    decoder->height = format.height();
    decoder->codec_tag = format.header.biCompression;
    decoder->bits_per_coded_sample = format.header.biBitCount;
    // Codec data follows the 40-byte header (biSize counts it in some writers, not in others).
    const std::size_t extra = stream->format.size() - sizeof(BITMAPINFOHEADER);
    if (extra > 0) {
        decoder->extradata
            = static_cast<std::uint8_t *>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!decoder->extradata)
            return false;
        std::memcpy(decoder->extradata, stream->format.data() + stream->format.size() - extra,
                    extra);
        decoder->extradata_size = int(extra);
    }
    decoder->thread_count = 0;
    decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    return avcodec_open2(decoder.get(), codec, nullptr) == 0;
}

const PackedDib *GetFrame::frame(std::int64_t position)
{
    std::int64_t chunk = stream->chunkOf(position - std::int64_t(stream->info.dwStart));
    // An empty chunk repeats the frame before it.
    while (chunk >= 0 && stream->chunks[std::size_t(chunk)].size == 0)
        --chunk;
    if (chunk < 0)
        return nullptr;
    if (chunk == outputChunk)
        return &output;
    return format.isPlainRgb() ? decodePlain(chunk) : decodeCompressed(chunk);
}

bool GetFrame::readChunk(std::int64_t chunk, std::vector<std::uint8_t> &buffer) const
{
    const SampleChunk &where = stream->chunks[std::size_t(chunk)];
    buffer.resize(where.size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memset(buffer.data() + where.size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return stream->storage->readAt(where.offset, buffer.data(), where.size);
}

const PackedDib *GetFrame::decodePlain(std::int64_t chunk)
{
    outputChunk = -1;
    const SampleChunk &where = stream->chunks[std::size_t(chunk)];
    // Bottom-up frames at their own depth are read straight into place.
    if (format.header.biCompression == BI_RGB && !format.topDown()
        && where.size >= format.imageSize()) {
        BITMAPINFOHEADER header = format.header;
        header.biSizeImage = std::uint32_t(format.imageSize());
        header.biClrImportant = 0;
        output.reset(header, format.palette);
        if (!stream->storage->readAt(where.offset, output.pixels(), format.imageSize()))
            return nullptr;
    } else if (!readChunk(chunk, chunkBytes)
               || !unpackPlainFrame(format, chunkBytes.data(), where.size, output)) {
        return nullptr;
    }
    outputChunk = chunk;
    return &output;
}

void GetFrame::restartAt(std::int64_t chunk)
{
    avcodec_flush_buffers(decoder.get());
    nextChunk = chunk;
    lastReceived = -1;
    draining = false;
    sent.clear();
}

std::int64_t GetFrame::takeSent()
{
    if (sent.empty())
        return lastReceived + 1;
    const std::int64_t chunk = sent.front();
    sent.pop_front();
    return chunk;
}

bool GetFrame::sendChunk(std::int64_t chunk)
{
    if (!readChunk(chunk, chunkBytes))
        return false;
    av_packet_unref(packet.get());
    packet->data = chunkBytes.data();
    packet->size = int(stream->chunks[std::size_t(chunk)].size);
    packet->pts = packet->dts = chunk;
    if (stream->chunks[std::size_t(chunk)].key)
        packet->flags |= AV_PKT_FLAG_KEY;
    if (!format.palette.empty() && !paletteSent) {
        // Paletted codecs take their colours as packet side data.
        std::uint8_t *side
            = av_packet_new_side_data(packet.get(), AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
        if (side) {
            std::memset(side, 0, AVPALETTE_SIZE);
            for (std::size_t i = 0; i < format.palette.size(); ++i) {
                const RGBQUAD &c = format.palette[i];
                const std::uint32_t argb = 0xFF000000u | std::uint32_t(c.rgbRed) << 16
                    | std::uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
                std::memcpy(side + 4 * i, &argb, 4);
            }
            paletteSent = true;
        }
    }
    const int result = avcodec_send_packet(decoder.get(), packet.get());
    av_packet_unref(packet.get());
    if (result == 0)
        sent.push_back(chunk);
    // A damaged packet is skipped; the decoder carries on with the next one.
    return result == 0 || result == AVERROR_INVALIDDATA;
}

const PackedDib *GetFrame::decodeCompressed(std::int64_t chunk)
{
    const std::int64_t key = stream->keyChunkAtOrBefore(chunk);
    // Going on from the next frame out is never slower than restarting at a key frame, and
    // with B-frames the key chunk that follows may not be the next frame shown.
    if (lastReceived < 0 || chunk <= lastReceived || key > lastReceived + 1)
        restartAt(key);
    for (;;) {
        const int result = avcodec_receive_frame(decoder.get(), decoded.get());
        if (result == 0) {
            // Frames leave the decoder in display order, which in AVI is chunk order.
            lastReceived = takeSent();
            if (lastReceived >= chunk) {
                if (!convertFrame())
                    return nullptr;
                outputChunk = chunk;
                return &output;
            }
            continue;
        }
        if (result == AVERROR(EAGAIN)) {
            if (nextChunk < std::int64_t(stream->chunks.size())) {
                const std::int64_t sending = nextChunk++;
                if (stream->chunks[std::size_t(sending)].size > 0 && !sendChunk(sending))
                    return nullptr;
            } else if (!draining) {
                avcodec_send_packet(decoder.get(), nullptr);
                draining = true;
            } else {
                return nullptr;
            }
            continue;
        }
        if (result == AVERROR_EOF) {
            lastReceived = -1; // the next call restarts the decoder
            return nullptr;
        }
        // A frame failed to decode; later ones may still come.
        if (result != AVERROR_INVALIDDATA)
            return nullptr;
        lastReceived = takeSent();
    }
}

bool GetFrame::convertFrame()
{
    const int width = decoded->width, height = decoded->height;
    if (width <= 0 || height <= 0)
        return false;
    converter.reset(sws_getCachedContext(
        converter.release(), width, height, AVPixelFormat(decoded->format), width, height,
        AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!converter)
        return false;
    BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = 24;
    header.biSizeImage = std::uint32_t(dibStride(width, 24) * std::size_t(height));
    output.reset(header, {});
    // Written bottom-up: start at the last row and step backwards.
    const int stride = int(dibStride(width, 24));
    std::uint8_t *planes[4] = {output.pixels() + std::size_t(height - 1) * std::size_t(stride)};
    const int strides[4] = {-stride};
    sws_scale(converter.get(), decoded->data, decoded->linesize, 0, height, planes, strides);
    return true;
}

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER *wanted)
{
    if (!stream || wanted)
        return nullptr;
    try {
        return GetFrame::open(stream->data).release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

const void *AVIStreamGetFrame(PGETFRAME getFrame, long position)
{
    if (!getFrame)
        return nullptr;
    try {
        const PackedDib *dib = getFrame->frame(std::int64_t(position));
        return dib ? dib->bytes.data() : nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

HRESULT AVIStreamGetFrameClose(PGETFRAME getFrame)
{
    if (!getFrame)
        return AVIERR_BADHANDLE;
    delete getFrame;
    return AVIERR_OK;
}

} // namespace vfw
