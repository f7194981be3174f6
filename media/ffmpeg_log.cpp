#include "media/ffmpeg_ptr.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

namespace media {

void quietFfmpegLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

} // namespace media
