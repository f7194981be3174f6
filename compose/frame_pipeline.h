#pragma once

#include "compose/composition.h"
#include "compose/ordered_pool.h"
#include "imaging/jpeg_codec.h"
#include "vfw/dib.h"

#include <QImage>
#include <mutex>
#include <vector>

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

// Reads, converts, draws and packs the entries of a run on a pool of worker threads, ahead of
// the frame being written, and hands the frames back in list order. Memory stays bounded by
// bytes: the pictures being drawn and the packed frames waiting are kept within a budget
// that grows with the frame size only, never with the number of entries. A run that
// deflickers first measures the brightness of every entry's picture, decoded small. With
// jpegPlanes, a 24-bit run that does not deflicker gives a JPEG that lands pixel for pixel in
// the frame as its stored planes.
class FramePipeline : public FrameSupply
{
public:
    explicit FramePipeline(const CompositionRun &run, int workerCount = machineWorkerCount(),
                           bool jpegPlanes = false);

    bool next(PackedFrame &frame) override { return pool.next(frame); }

private:
    void pack(int entryIndex, PackedFrame &out, const OrderedPool<PackedFrame>::Holding &holding);
    bool takePlanes(const FrameEntry &entry, PackedFrame &out) const;
    bool stretchJpeg(const FrameEntry &entry, QImage &framePicture,
                     const OrderedPool<PackedFrame>::Holding &holding) const;
    QImage takeFramePicture();
    void giveBack(QImage framePicture);

    const CompositionRun &run;
    std::vector<int> firstFrames; // of each entry
    const imaging::DecodeHint hint;
    const std::vector<double> gains; // deflicker gain of each entry; empty for none
    const bool jpegPlanes;
    std::mutex framePicturesMutex;
    std::vector<QImage> framePictures; // drawing surfaces of finished jobs, for reuse
    OrderedPool<PackedFrame> pool; // last: its workers use the members above
};

} // namespace compose
