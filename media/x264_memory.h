#pragma once

#include <string_view>

struct AVCodecContext;

namespace media {

// How much memory the H.264 encoder may hold. Low trades speed for about half of x264's
// memory at 1080p and above.
enum class EncoderMemory { Normal, Low };

// The x264 settings that decide how many frames of the frame size it holds at once.
struct X264Memory
{
    int frameThreads = 1;
    int lookahead = 0; // frames the rate control and frame types look ahead
    int syncLookahead = -1; // frames queued for the lookahead thread; -1: x264's own
};

// What x264 may hold for frames of this size with `preset`, on `processors` processors.
X264Memory x264MemoryFor(int width, int height, int processors, std::string_view preset,
                         EncoderMemory memory);
// Processors this process may run on (its affinity mask, so `taskset` counts).
int usableProcessors();
// Sets them on a libx264 context that is not open yet.
void applyX264Memory(AVCodecContext &context, const X264Memory &memory);

} // namespace media
