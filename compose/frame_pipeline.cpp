#include "compose/frame_pipeline.h"

#include "compose/deflicker.h"
#include "compose/deflicker_gains.h"
#include "compose/frame_drawing.h"
#include "imaging/depth.h"
#include "imaging/dib.h"
#include "imaging/error.h"

#include <algorithm>

namespace compose {
namespace {

bool stretchesAt24Bits(const CompositionRun &run)
{
    return run.StretchFrames && run.Proportions == KeepProportions::No && run.PixelBits == 24;
}

// Enough for several large photos in flight at once, and for a few frames of any size: more
// frames waiting would not make an encoder that takes them in order any faster. A JPEG
// stretched at 24 bits is decoded straight into its frame, so its job holds little more than
// the frame and its packed copy, and fewer bytes keep as many workers busy.
std::size_t budgetFor(const CompositionRun &run)
{
    const std::size_t least = std::size_t(stretchesAt24Bits(run) ? 48 : 112) << 20;
    const std::size_t frameBytes = std::size_t(run.FrameWidth) * std::size_t(run.FrameHeight) * 3;
    return std::max(least, 8 * frameBytes);
}

std::vector<int> firstFramesOf(const Frames &frames)
{
    std::vector<int> first;
    first.reserve(frames.size());
    int frame = 0;
    for (const FrameEntry &entry : frames) {
        first.push_back(frame);
        frame += entry.count;
    }
    return first;
}

} // namespace

FramePipeline::FramePipeline(const CompositionRun &run, int workerCount, bool jpegPlanes)
    : run(run)
    , firstFrames(firstFramesOf(run.FrameList))
    , hint(decodeHintFor(QSize(run.FrameWidth, run.FrameHeight), run.StretchFrames, run.Proportions,
                         run.PixelBits))
    , gains(runDeflickerGains(run, workerCount, budgetFor(run)))
    , jpegPlanes(jpegPlanes && run.PixelBits == 24 && gains.empty())
    , pool(
          int(run.FrameList.size()), workerCount, budgetFor(run),
          [this](int index, PackedFrame &out, const OrderedPool<PackedFrame>::Holding &holding) {
              pack(index, out, holding);
          },
          [](const PackedFrame &frame) {
              return frame.dib.bytes.capacity() + frame.planes.y.capacity()
                  + frame.planes.cb.capacity() + frame.planes.cr.capacity();
          })
{ }

QImage FramePipeline::takeFramePicture()
{
    {
        const std::lock_guard lock(framePicturesMutex);
        if (!framePictures.empty()) {
            QImage picture = std::move(framePictures.back());
            framePictures.pop_back();
            return picture;
        }
    }
    QImage picture(run.FrameWidth, run.FrameHeight, QImage::Format_BGR888);
    if (picture.isNull())
        throw pictoreel::Error("Out of memory");
    return picture;
}

void FramePipeline::giveBack(QImage framePicture)
{
    const std::lock_guard lock(framePicturesMutex);
    framePictures.push_back(std::move(framePicture));
}

void FramePipeline::pack(int entryIndex, PackedFrame &out,
                         const OrderedPool<PackedFrame>::Holding &holding)
{
    const FrameEntry &entry = run.FrameList[std::size_t(entryIndex)];
    const int firstFrame = firstFrames[std::size_t(entryIndex)];
    out.inPlanes = jpegPlanes && takePlanes(entry, out);
    if (out.inPlanes) {
        holding(out.planes.y.size() + out.planes.cb.size() + out.planes.cr.size());
        out.firstFrame = firstFrame;
        out.count = entry.count;
        return;
    }
    QImage framePicture = takeFramePicture();
    QImage drawn = stretchJpeg(entry, framePicture, holding) ? framePicture : QImage();
    if (drawn.isNull()) {
        const SourcePicture source = run.pictures->pictureToDraw(entry.picture, hint);
        // The picture, its copy at the run's depth unless it is one already, the drawing
        // surface, the packed frame, and the scaled parts of a placement that keeps proportions.
        const bool converted
            = run.PixelBits != 24 || source.picture.format() != QImage::Format_BGR888;
        const int surfaces = run.StretchFrames && run.Proportions != KeepProportions::No ? 4 : 2;
        holding(std::size_t(source.picture.sizeInBytes() * (converted ? 2 : 1)
                            + surfaces * framePicture.sizeInBytes()));
        drawn = drawStillFrame(source.picture, source.fullSize, run.PixelBits, run.StretchFrames,
                               run.Proportions, framePicture);
    }
    const double gain = gains.empty() ? 1.0 : gains[std::size_t(entryIndex)];
    if (gain != 1.0) {
        if (drawn.constBits() != framePicture.constBits())
            framePicture = drawn.copy();
        drawn = QImage(); // so that the gain changes the surface in place
        applyGain(framePicture, gain);
        drawn = framePicture;
    }
    packFrame(drawn, run.PixelBits, firstFrame, entry.count, out);
    drawn = QImage();
    giveBack(std::move(framePicture));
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

// A stretched 24-bit frame takes one pixel of the picture for each of its own, so a JPEG is
// decoded straight into it a row at a time: a 24-megapixel photo then never lies in memory
// whole, and the frame has the pixels that decoding it whole and stretching would give.
bool FramePipeline::stretchJpeg(const FrameEntry &entry, QImage &framePicture,
                                const OrderedPool<PackedFrame>::Holding &holding) const
{
    if (!stretchesAt24Bits(run))
        return false;
    const QByteArray data = run.pictures->jpegFileData(entry.picture);
    if (data.isEmpty())
        return false;
    // The file, the drawing surface and the packed frame.
    holding(std::size_t(data.size()) + 2 * std::size_t(framePicture.sizeInBytes()));
    try {
        return imaging::decodeJpegStretched(data, framePicture);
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
