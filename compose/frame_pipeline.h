#pragma once

#include "compose/composition.h"
#include "imaging/jpeg_codec.h"
#include "vfw/dib.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace compose {

// The frame of one list entry, drawn and packed: what its repetitions write.
struct PackedFrame
{
    vfw::PackedDib dib; // the header block (header and colour table), then the pixel rows
    // Instead of the pixels, when inPlanes: the frame is a JPEG of the frame size, stored as
    // 4:2:0, which the writer may take as it is.
    imaging::JpegPlanes planes;
    bool inPlanes = false;
    int firstFrame = 0; // number of the entry's first frame in the video
    int count = 0; // frames showing it
};

// Packs a drawn frame at the given depth as the frames firstFrame .. firstFrame + count - 1.
// Throws pictoreel::Error when the pixels cannot be packed.
void packFrame(const QImage &drawn, int pixelBits, int firstFrame, int count, PackedFrame &out);

// Where the writer takes its packed frames from, in order.
class FrameSupply
{
public:
    virtual ~FrameSupply() = default;
    // Replaces `frame` with the next packed frame, waiting for it; false after the last.
    // The buffers `frame` held go back to the supply. Rethrows the error that stopped it.
    virtual bool next(PackedFrame &frame) = 0;
};

// Reads, converts, draws and packs the entries of a run on a worker thread, a few entries
// ahead of the frame being written, so that both happen at once. Holds only the pictures in
// flight: the one being drawn and the packed frames waiting in the queue. With jpegPlanes, a
// 24-bit run gives a JPEG that lands pixel for pixel in the frame as its stored planes.
class FramePipeline : public FrameSupply
{
public:
    explicit FramePipeline(const CompositionRun &run, bool jpegPlanes = false);
    ~FramePipeline() override;
    FramePipeline(const FramePipeline &) = delete;
    FramePipeline &operator=(const FramePipeline &) = delete;

    bool next(PackedFrame &frame) override;

private:
    void work();
    void pack(const FrameEntry &entry, int firstFrame, QImage &framePicture,
              PackedFrame &out) const;
    bool takePlanes(const FrameEntry &entry, PackedFrame &out) const;

    static constexpr std::size_t queueLength = 2;

    const CompositionRun &run;
    const bool jpegPlanes;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<PackedFrame> ready;
    std::vector<PackedFrame> spare; // buffers handed back for reuse
    bool finished = false; // the worker packed the last entry or failed
    bool stopping = false;
    std::exception_ptr failure;
    std::thread worker;
};

} // namespace compose
