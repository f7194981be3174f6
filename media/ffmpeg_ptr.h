#pragma once

// FFmpeg objects owned by unique_ptr with their free functions as deleters.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "media/ffmpeg_log.h"

#include <memory>

namespace media {

struct CodecContextFree
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct ParserClose
{
    void operator()(AVCodecParserContext *parser) const { av_parser_close(parser); }
};
struct FrameFree
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct SwsFree
{
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};
struct SwrFree
{
    void operator()(SwrContext *context) const { swr_free(&context); }
};
// A file opened for reading with avformat_open_input.
struct InputFormatClose
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
// A context made with avformat_alloc_output_context2; its I/O is closed by whoever opened it.
struct OutputFormatFree
{
    void operator()(AVFormatContext *context) const { avformat_free_context(context); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserClose>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatClose>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatFree>;

} // namespace media
