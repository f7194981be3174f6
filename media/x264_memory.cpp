#include "media/x264_memory.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <sched.h>
#include <string>

namespace media {
namespace {

// x264's own lookahead of each preset; medium is its default.
int presetLookahead(std::string_view preset)
{
    struct Row
    {
        std::string_view preset;
        int lookahead;
    };
    constexpr Row rows[]
        = {{"ultrafast", 0}, {"superfast", 0}, {"veryfast", 10}, {"faster", 20},   {"fast", 30},
           {"medium", 40},   {"slow", 50},     {"slower", 60},   {"veryslow", 60}, {"placebo", 60}};
    for (const Row &row : rows)
        if (row.preset == preset)
            return row.lookahead;
    return 40;
}

} // namespace

// x264 holds some ten bytes a pixel for each frame thread and about three for each frame of its
// lookahead. Frame threads are its speed up to a dozen at 1080p, a few at 4K, past which they
// add memory only. On our pictures a lookahead of 10 or 20 frames compresses as well as the
// presets' 30 to 60 (size at equal PSNR within 0.3 %, at 720p, 1080p and 4K), though a rate
// control on real footage misses the longer one more: 20 up to where its frames take some
// 256 MB (beyond 1080p), and never below 10.
X264Memory x264MemoryFor(int width, int height, int processors, std::string_view preset,
                         EncoderMemory memory)
{
    const bool low = memory == EncoderMemory::Low;
    const double pixels = double(width) * double(height);
    const double threadBudgetBytes = (low ? 80.0 : 256.0) * 1024 * 1024;
    const double lookaheadBudgetBytes = 256.0 * 1024 * 1024;
    X264Memory settings;
    const int boundedThreads = std::max(2, int(threadBudgetBytes / (10.0 * pixels)));
    // x264's own count is one and a half per processor.
    settings.frameThreads = std::clamp(processors * 3 / 2, 1, boundedThreads);
    const int boundedLookahead
        = low ? 10 : std::clamp(int(lookaheadBudgetBytes / (3.0 * pixels)), 10, 20);
    settings.lookahead = std::min(presetLookahead(preset), boundedLookahead);
    // Without its queue the lookahead runs in the thread that sends the frames.
    settings.syncLookahead = low ? 0 : -1;
    return settings;
}

int usableProcessors()
{
    cpu_set_t usable;
    CPU_ZERO(&usable);
    return sched_getaffinity(0, sizeof usable, &usable) == 0 ? std::max(1, CPU_COUNT(&usable)) : 1;
}

void applyX264Memory(AVCodecContext &context, const X264Memory &memory)
{
    context.thread_count = memory.frameThreads;
    av_opt_set_int(context.priv_data, "rc-lookahead", memory.lookahead, 0);
    if (memory.syncLookahead >= 0)
        av_opt_set(context.priv_data, "x264-params",
                   ("sync-lookahead=" + std::to_string(memory.syncLookahead)).c_str(), 0);
}

} // namespace media
