#include "vfw/frame_decoder.h"

#include "media/ffmpeg_error.h"
#include "vfw/failure_detail.h"
#include "vfw/handles.h"

#include "imaging/error.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>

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

void makeOpaque(std::uint8_t *pixels, std::size_t size)
{
    for (std::size_t i = 3; i < size; i += 4)
        pixels[i] = 0xFF;
}

} // namespace

std::unique_ptr<GetFrame> GetFrame::open(std::shared_ptr<const StreamData> stream,
                                         const BITMAPINFOHEADER *wanted)
{
    if (!stream || !stream->isVideo())
        return nullptr;
    auto format = parseDibFormat(stream->format);
    if (!format)
        return nullptr;
    if (isRawLabel(format->header.biCompression))
        format->header.biCompression = BI_RGB;
    std::unique_ptr<GetFrame> getFrame(new GetFrame(std::move(stream), std::move(*format)));
    if (wanted && !getFrame->setWanted(*wanted))
        return nullptr;
    if (getFrame->stream->mediaIndex) {
        try {
            getFrame->reader = std::make_unique<media::VideoReader>(getFrame->stream->mediaIndex);
        } catch (const pictoreel::Error &) {
            return nullptr;
        }
        return getFrame;
    }
    if (!getFrame->format.isPlainRgb() && !getFrame->openDecoder())
        return nullptr;
    return getFrame;
}

GetFrame::GetFrame(std::shared_ptr<const StreamData> stream, DibFormat format)
    : stream(std::move(stream))
    , format(std::move(format))
{ }

bool GetFrame::setWanted(const BITMAPINFOHEADER &wanted)
{
    const int height = wanted.biHeight < 0 ? -wanted.biHeight : wanted.biHeight;
    if ((wanted.biBitCount != 24 && wanted.biBitCount != 32) || wanted.biCompression != BI_RGB
        || (wanted.biWidth != 0 && wanted.biWidth != format.width())
        || (height != 0 && height != format.height()))
        return false;
    outputBits = wanted.biBitCount;
    outputTopDown = wanted.biHeight < 0;
    return true;
}

bool GetFrame::openDecoder()
{
    media::quietFfmpegLogging();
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
    // One thread per core, on successive frames where the codec allows it, else on slices.
    decoder->thread_count = 0;
    decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    const int opened = avcodec_open2(decoder.get(), codec, nullptr);
    if (opened < 0)
        noteFailureDetail("the " + std::string(codec->name)
                          + " decoder would not start: " + media::ffmpegErrorText(opened));
    return opened == 0;
}

const PackedDib *GetFrame::frame(std::int64_t position)
{
    std::int64_t chunk = stream->chunkOf(position - std::int64_t(stream->info.dwStart));
    // An empty chunk repeats the frame before it.
    while (chunk >= 0 && stream->chunks[std::size_t(chunk)].size == 0)
        --chunk;
    if (chunk < 0)
        return nullptr;
    if (chunk == outputShown)
        return output.get();
    return format.isPlainRgb() ? decodePlain(chunk) : decodeCompressed(chunk);
}

std::shared_ptr<const PackedDib> GetFrame::heldFrame(std::int64_t position)
{
    if (!frame(position))
        return nullptr;
    return output;
}

// The buffer the next frame is written to: the last one unless a caller still holds it.
PackedDib &GetFrame::writableOutput()
{
    const auto free
        = [](const std::shared_ptr<PackedDib> &buffer) { return buffer.use_count() == 1; };
    if (!free(output)) {
        lent.push_back(std::move(output));
        const auto reusable = std::find_if(lent.begin(), lent.end(), free);
        output = reusable == lent.end() ? std::make_shared<PackedDib>() : std::move(*reusable);
        // Buffers let go of beyond the one reused are given back at once.
        std::erase_if(lent, [&](const auto &buffer) { return !buffer || free(buffer); });
    }
    // The holder's last reads of a buffer let go on another thread come before our writes.
    std::atomic_thread_fence(std::memory_order_acquire);
    return *output;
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
    outputShown = -1;
    const SampleChunk &where = stream->chunks[std::size_t(chunk)];
    PackedDib &unpacked = outputBits ? plain : writableOutput();
    // Bottom-up frames at their own depth are read straight into place.
    if (format.header.biCompression == BI_RGB && !format.topDown()
        && where.size >= format.imageSize()) {
        BITMAPINFOHEADER header = format.header;
        header.biSizeImage = std::uint32_t(format.imageSize());
        header.biClrImportant = 0;
        unpacked.reset(header, format.palette);
        if (!stream->storage->readAt(where.offset, unpacked.pixels(), format.imageSize()))
            return nullptr;
    } else if (!readChunk(chunk, chunkBytes)
               || !unpackPlainFrame(format, chunkBytes.data(), where.size, unpacked)) {
        return nullptr;
    }
    if (outputBits && !convertPlain())
        return nullptr;
    outputShown = chunk;
    return output.get();
}

// The unpacked bottom-up frame in `plain` to the wanted layout.
bool GetFrame::convertPlain()
{
    const BITMAPINFOHEADER &header = plain.header();
    const int width = header.biWidth, height = header.biHeight;
    std::vector<std::uint8_t> expanded;
    const std::uint8_t *pixels = plain.pixels();
    AVPixelFormat pixelFormat = AV_PIX_FMT_BGR24;
    int bits = header.biBitCount;
    if (bits <= 8) {
        DibFormat indexed = format;
        indexed.header = header;
        expanded = expandToBgr24(indexed, pixels);
        pixels = expanded.data();
        bits = 24;
    } else if (bits == 16) {
        pixelFormat = AV_PIX_FMT_RGB555LE;
    } else if (bits == 32) {
        pixelFormat = AV_PIX_FMT_BGR0;
    }
    const int stride = int(dibStride(width, bits));
    // Bottom-up rows: start at the last row and step backwards.
    const std::uint8_t *planes[4] = {pixels + std::size_t(height - 1) * std::size_t(stride)};
    const int strides[4] = {-stride};
    return convert(planes, strides, pixelFormat, width, height);
}

void GetFrame::restartAt(std::int64_t chunk)
{
    avcodec_flush_buffers(decoder.get());
    running = true;
    draining = false;
    drainedPictures = 0;
    restartKey = chunk;
    nextChunk = chunk;
    lastShown = chunk - 1;
}

bool GetFrame::sendChunk(std::int64_t chunk)
{
    if (!readChunk(chunk, chunkBytes))
        return false;
    av_packet_unref(packet.get());
    packet->data = chunkBytes.data();
    packet->size = int(stream->chunks[std::size_t(chunk)].size);
    // The decoder hands each picture back with the number of the chunk sent when it came out.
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
    // A damaged packet is skipped; the decoder carries on with the next one.
    return result == 0 || result == AVERROR_INVALIDDATA;
}

// Sends the next chunk, or the end of the stream once all are sent; false when nothing is left.
bool GetFrame::feedDecoder()
{
    while (nextChunk < std::int64_t(stream->chunks.size())) {
        const std::int64_t sending = nextChunk++;
        if (stream->chunks[std::size_t(sending)].size > 0)
            return sendChunk(sending);
    }
    if (draining)
        return false;
    avcodec_send_packet(decoder.get(), nullptr);
    draining = true;
    return true;
}

// Frame number of a picture out of the decoder. Pictures leave in the order they are shown,
// each one as the chunk `has_b_frames` chunks after its own slot goes in, whatever the number
// of threads. That gives the number even when the decoder skipped pictures it could not
// make, such as B-frames before a key frame that refer to frames before it.
std::int64_t GetFrame::shownIndexOf(const AVFrame &picture)
{
    std::int64_t trigger = picture.pkt_dts;
    // Pictures held back for reordering come out at the end as if the chunks went on.
    if (trigger == AV_NOPTS_VALUE && draining)
        trigger = std::int64_t(stream->chunks.size()) + drainedPictures++;
    if (trigger == AV_NOPTS_VALUE)
        return lastShown + 1;
    return std::max(lastShown + 1, trigger - decoder->has_b_frames);
}

GetFrame::Outcome GetFrame::decodeUntil(std::int64_t shown)
{
    for (;;) {
        const int result = avcodec_receive_frame(decoder.get(), decoded.get());
        if (result == 0) {
            const bool first = lastShown < restartKey;
            lastShown = shownIndexOf(*decoded);
            if (lastShown == shown)
                return Outcome::Found;
            if (lastShown > shown)
                return first && restartKey > 0 ? Outcome::StartsLater : Outcome::Found;
        } else if (result == AVERROR(EAGAIN)) {
            if (!feedDecoder())
                return Outcome::Failed;
        } else if (result == AVERROR_EOF) {
            running = false; // the next call restarts the decoder
            return Outcome::Failed;
        } else if (result != AVERROR_INVALIDDATA) {
            // A frame that failed to decode leaves a gap; any other error ends the run.
            running = false;
            return Outcome::Failed;
        }
    }
}

const PackedDib *GetFrame::decodeThroughReader(std::int64_t shown)
{
    outputShown = -1;
    const AVFrame *picture = reader->frame(shown);
    if (!picture
        || !convert(picture->data, picture->linesize, AVPixelFormat(picture->format),
                    picture->width, picture->height))
        return nullptr;
    if (const int degrees = reader->index().rotation)
        rotateOutput(degrees);
    outputShown = shown;
    return output.get();
}

void GetFrame::rotateOutput(int degrees)
{
    std::swap(unrotated.bytes, output->bytes);
    unrotated.pixelOffset = output->pixelOffset;
    const BITMAPINFOHEADER &from = unrotated.header();
    const int width = from.biWidth;
    const int height = from.biHeight < 0 ? -from.biHeight : from.biHeight;
    const bool topDown = from.biHeight < 0;
    const int bytesPerPixel = from.biBitCount / 8;
    BITMAPINFOHEADER header = from;
    if (degrees != 180) {
        header.biWidth = height;
        header.biHeight = topDown ? -width : width;
    }
    const int toWidth = header.biWidth;
    const int toHeight = degrees == 180 ? height : width;
    header.biSizeImage = std::uint32_t(dibStride(toWidth, from.biBitCount) * std::size_t(toHeight));
    output->reset(header, {});
    const std::size_t fromStride = dibStride(width, from.biBitCount);
    const std::size_t toStride = dibStride(toWidth, from.biBitCount);
    // Rows counted from the top whichever way the frame stores them.
    const auto fromRow = [&](int y) {
        return unrotated.pixels() + std::size_t(topDown ? y : height - 1 - y) * fromStride;
    };
    for (int y = 0; y < toHeight; ++y) {
        std::uint8_t *to
            = output->pixels() + std::size_t(topDown ? y : toHeight - 1 - y) * toStride;
        for (int x = 0; x < toWidth; ++x, to += bytesPerPixel) {
            int sourceX = 0, sourceY = 0;
            if (degrees == 90) {
                sourceX = y;
                sourceY = height - 1 - x;
            } else if (degrees == 180) {
                sourceX = width - 1 - x;
                sourceY = height - 1 - y;
            } else {
                sourceX = width - 1 - y;
                sourceY = x;
            }
            std::memcpy(to, fromRow(sourceY) + std::size_t(sourceX) * std::size_t(bytesPerPixel),
                        std::size_t(bytesPerPixel));
        }
    }
}

const PackedDib *GetFrame::decodeCompressed(std::int64_t shown)
{
    if (reader)
        return decodeThroughReader(shown);
    outputShown = -1;
    const std::int64_t key = stream->keyChunkAtOrBefore(shown);
    // Going on is never slower than restarting, unless the key frame is still to be sent.
    if (!running || shown <= lastShown || key > nextChunk)
        restartAt(key);
    for (;;) {
        const Outcome outcome = decodeUntil(shown);
        if (outcome == Outcome::Failed)
            return nullptr;
        if (outcome == Outcome::Found)
            break;
        // The frame is shown before the key frame it follows: start one key frame earlier.
        restartAt(stream->keyChunkAtOrBefore(restartKey - 1));
    }
    const int width = decoded->width, height = decoded->height;
    if (!convert(decoded->data, decoded->linesize, AVPixelFormat(decoded->format), width, height))
        return nullptr;
    outputShown = shown;
    return output.get();
}

bool GetFrame::convert(const std::uint8_t *const planes[4], const int strides[4],
                       AVPixelFormat pixelFormat, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const int bits = outputBits ? outputBits : 24;
    // Bicubic, as the ffmpeg command line converts, so the pixels are the same as its own.
    converter.reset(sws_getCachedContext(converter.release(), width, height, pixelFormat, width,
                                         height, bits == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24,
                                         SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!converter)
        return false;
    BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = outputTopDown ? -height : height;
    header.biBitCount = std::uint16_t(bits);
    header.biSizeImage = std::uint32_t(dibStride(width, bits) * std::size_t(height));
    PackedDib &target = writableOutput();
    target.reset(header, {});
    const int stride = int(dibStride(width, bits));
    const int bytesPerPixel = bits / 8;
    // The fast converters write rows in whole groups of 16 pixels, past the end of a row
    // without room for them (and past the buffer at its last row); with room for only 8 they
    // leave the last pixels to the slower path, rounded differently from ffmpeg's own frames.
    const int roomyStride = (width + 15) / 16 * 16 * bytesPerPixel;
    const bool roomy = stride >= roomyStride;
    if (!roomy)
        scratch.resize(std::size_t(roomyStride) * std::size_t(height));
    std::uint8_t *rows[4] = {roomy ? target.pixels() : scratch.data()};
    int rowStrides[4] = {roomy ? stride : roomyStride};
    if (!outputTopDown && roomy) {
        // Bottom-up: start at the last row and step backwards.
        rows[0] += std::size_t(height - 1) * std::size_t(stride);
        rowStrides[0] = -stride;
    }
    sws_scale(converter.get(), planes, strides, 0, height, rows, rowStrides);
    if (!roomy) {
        for (int y = 0; y < height; ++y) {
            const int to = outputTopDown ? y : height - 1 - y;
            std::memcpy(target.pixels() + std::size_t(to) * std::size_t(stride),
                        scratch.data() + std::size_t(y) * std::size_t(roomyStride),
                        std::size_t(width) * std::size_t(bytesPerPixel));
        }
    }
    // Some conversions leave the fourth byte at 0 or at the source's own alpha, while a
    // 32-bit frame is opaque.
    const AVPixFmtDescriptor *source = av_pix_fmt_desc_get(pixelFormat);
    if (bits == 32
        && ((source && (source->flags & AV_PIX_FMT_FLAG_ALPHA)) || target.pixels()[3] != 0xFF))
        makeOpaque(target.pixels(), header.biSizeImage);
    return true;
}

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER *wanted)
{
    if (!stream)
        return nullptr;
    try {
        return GetFrame::open(stream->data, wanted).release();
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

PGETFRAME openTopDownFrames(PAVISTREAM stream, int bits)
{
    if (!stream)
        return nullptr;
    if (const auto format = parseDibFormat(stream->data->format)) {
        BITMAPINFOHEADER wanted;
        wanted.biWidth = format->width();
        wanted.biHeight = -format->height();
        wanted.biBitCount = std::uint16_t(bits);
        if (PGETFRAME getFrame = AVIStreamGetFrameOpen(stream, &wanted))
            return getFrame;
    }
    return AVIStreamGetFrameOpen(stream, nullptr);
}

HRESULT AVIStreamGetFrameClose(PGETFRAME getFrame)
{
    if (!getFrame)
        return AVIERR_BADHANDLE;
    delete getFrame;
    return AVIERR_OK;
}

} // namespace vfw
