#include "compose/frame_pipeline.h"

#include "compose/frame_drawing.h"
#include "imaging/depth.h"
#include "imaging/dib.h"
#include "imaging/error.h"

namespace compose {

FramePipeline::FramePipeline(const CompositionRun &run, bool jpegPlanes)
    : run(run)
    , jpegPlanes(jpegPlanes && run.PixelBits == 24)
    , worker([this] { work(); })
{ }

FramePipeline::~FramePipeline()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

bool FramePipeline::next(PackedFrame &frame)
{
    std::unique_lock lock(mutex);
    if (!frame.dib.bytes.empty() || !frame.planes.y.empty())
        spare.push_back(std::move(frame));
    changed.notify_all();
    changed.wait(lock, [&] { return !ready.empty() || finished; });
    if (ready.empty()) {
        if (failure)
            std::rethrow_exception(failure);
        return false;
    }
    frame = std::move(ready.front());
    ready.pop_front();
    changed.notify_all();
    return true;
}

void FramePipeline::work()
{
    try {
        QImage framePicture(run.FrameWidth, run.FrameHeight, QImage::Format_BGR888);
        if (framePicture.isNull())
            throw pictoreel::Error("Out of memory");
        int firstFrame = 0;
        for (const FrameEntry &entry : run.FrameList) {
            PackedFrame packed;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || ready.size() < queueLength; });
                if (stopping)
                    return;
                if (!spare.empty()) {
                    packed = std::move(spare.back());
                    spare.pop_back();
                }
            }
            pack(entry, firstFrame, framePicture, packed);
            firstFrame += entry.count;
            {
                const std::lock_guard lock(mutex);
                ready.push_back(std::move(packed));
            }
            changed.notify_all();
        }
    } catch (...) {
        const std::lock_guard lock(mutex);
        failure = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex);
        finished = true;
    }
    changed.notify_all();
}

void FramePipeline::pack(const FrameEntry &entry, int firstFrame, QImage &framePicture,
                         PackedFrame &out) const
{
    out.firstFrame = firstFrame;
    out.count = entry.count;
    out.inPlanes = jpegPlanes && takePlanes(entry, out);
    if (out.inPlanes)
        return;
    const QImage drawn = drawStillFrame(run.pictures->picture(entry.picture), run.PixelBits,
                                        run.StretchFrames, run.Proportions, framePicture);
    packFrame(drawn, run.PixelBits, firstFrame, entry.count, out);
}

// A 24-bit picture of the frame size is drawn as it is, stretched or not.
bool FramePipeline::takePlanes(const FrameEntry &entry, PackedFrame &out) const
{
    const QByteArray data = run.pictures->jpegFileData(entry.picture);
    try {
        return !data.isEmpty()
            && imaging::decodeJpegPlanes(data, run.FrameWidth, run.FrameHeight, out.planes);
    } catch (const pictoreel::Error &) {
        return false; // the picture's own reader names the file and the fault
    }
}

void packFrame(const QImage &drawn, int pixelBits, int firstFrame, int count, PackedFrame &out)
{
    const imaging::FrameSizes sizes = imaging::GetFrameSizes(drawn, pixelBits);
    out.dib.pixelOffset = std::size_t(sizes.headerBlockSize);
    out.dib.bytes.resize(std::size_t(sizes.headerBlockSize) + std::size_t(sizes.imageSize));
    if (!imaging::GetFrameBits(drawn, pixelBits, out.dib.bytes.data(), out.dib.pixels()))
        throw pictoreel::Error(
            QStringLiteral("Unable to get the pixels of frame %1 at %2 bits per pixel")
                .arg(firstFrame)
                .arg(pixelBits)
                .toStdString());
    out.firstFrame = firstFrame;
    out.count = count;
}

} // namespace compose
