/*
 * Turns an FFmpeg error code into text copied out of a stack buffer.
 */
#include "media/ffmpeg_error.h"

extern "C" {
#include <libavutil/error.h>
}

namespace media {

std::string ffmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace media
