/*
 * Checks how many frames x264 is set to hold, through its thread count and lookahead, for a frame
 * size, processor count, preset and memory mode. One table drives the test: each row goes through
 * x264MemoryFor and its three results are compared with the row's last three numbers.
 */
#include "media/x264_memory.h"

#include <gtest/gtest.h>

namespace {

using media::EncoderMemory;

// Rows are filled by position, the inputs first and the expected results after them, so a
// reordered field changes the meaning of every row.
struct MemoryCase
{
    int width, height, processors;
    const char *preset;
    EncoderMemory memory;
    int frameThreads, lookahead, syncLookahead;
};

TEST(X264Memory, FramesHeldShrinkWithTheFrameSize)
{
    // On 15 processors 1.5 * 15 = 22.5 is cut to 22 threads. 1080p gets 12, and 3840x2160, with
    // four times the pixels, gets 3.
    const MemoryCase rows[] = {
        // Small frames: x264's own thread count, one and a half per processor.
        {640, 360, 15, "fast", EncoderMemory::Normal, 22, 20, -1},
        {640, 360, 1, "fast", EncoderMemory::Normal, 1, 20, -1},
        {1280, 720, 15, "fast", EncoderMemory::Normal, 22, 20, -1},
        {1920, 1080, 15, "medium", EncoderMemory::Normal, 12, 20, -1},
        {1920, 1080, 2, "medium", EncoderMemory::Normal, 3, 20, -1},
        // Past 1080p the lookahead shortens with the frame size, to no less than 10 frames.
        {2560, 1440, 15, "fast", EncoderMemory::Normal, 7, 20, -1},
        {3840, 2160, 15, "fast", EncoderMemory::Normal, 3, 10, -1},
        {7680, 4320, 15, "fast", EncoderMemory::Normal, 2, 10, -1},
        // A preset's shorter lookahead is never lengthened.
        {1920, 1080, 15, "veryfast", EncoderMemory::Normal, 12, 10, -1},
        {1920, 1080, 15, "ultrafast", EncoderMemory::Normal, 12, 0, -1},
        {1280, 720, 15, "fast", EncoderMemory::Low, 9, 10, 0},
        {1920, 1080, 15, "medium", EncoderMemory::Low, 4, 10, 0},
        {3840, 2160, 15, "fast", EncoderMemory::Low, 2, 10, 0},
        {1920, 1080, 1, "medium", EncoderMemory::Low, 1, 10, 0},
        {1920, 1080, 15, "superfast", EncoderMemory::Low, 4, 0, 0},
    };
    for (const MemoryCase &row : rows) {
        const media::X264Memory got
            = media::x264MemoryFor(row.width, row.height, row.processors, row.preset, row.memory);
        // A failed EXPECT does not end the loop, so the label tells which rows went wrong.
        const std::string label = std::to_string(row.width) + "x" + std::to_string(row.height)
            + " on " + std::to_string(row.processors) + ", " + row.preset
            + (row.memory == EncoderMemory::Low ? ", low" : "");
        EXPECT_EQ(got.frameThreads, row.frameThreads) << label;
        EXPECT_EQ(got.lookahead, row.lookahead) << label;
        EXPECT_EQ(got.syncLookahead, row.syncLookahead) << label;
    }
}

} // namespace
