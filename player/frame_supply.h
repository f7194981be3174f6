#pragma once

#include "vfw/handle_ptr.h"

#include <QImage>

#include <condition_variable>
#include <mutex>
#include <thread>

// The pictures of one frame decoder, with the frame asked for next decoded ahead on a worker
// thread, so playback shows one frame while the following one is being decoded. The decoder
// serves one thread at a time and every picture is the decoder's own for its position, so
// stepping and random access give exactly the frames they give without the worker. Pictures
// are passed on without copying: each keeps its decoder buffer until it is let go.
class FrameSupply
{
public:
    explicit FrameSupply(vfw::GetFramePtr decoder);
    ~FrameSupply();

    FrameSupply(const FrameSupply &) = delete;
    FrameSupply &operator=(const FrameSupply &) = delete;

    // The picture at `position`, null when the decoder gives none (as past the end). Valid
    // until the next call of either member.
    const QImage *frame(int position);
    // Starts decoding `position` on the worker, to be taken by the next `frame` call.
    void decodeAhead(int position);

private:
    void run();

    vfw::GetFramePtr decoder;
    // The picture last handed out, kept while its position is asked for again (a paint
    // between ticks); null when the decoder gave none.
    QImage current;
    int currentPosition = -1;
    std::mutex mutex;
    std::condition_variable wake; // the worker has a position to decode, or must end
    std::condition_variable idle; // the worker has finished its position
    int wanted = -1; // the position the worker decodes; -1 when it is idle
    int aheadPosition = -1; // the position whose picture the worker holds; -1 for none
    QImage ahead;
    bool stopping = false;
    std::thread worker; // started by the first decodeAhead
};
