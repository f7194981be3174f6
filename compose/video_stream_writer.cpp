/*
 * Builds the scratch AVI: opens the file, creates one video stream, asks for compression options,
 * writes the frames and derives an editable stream. The steps depend on that order, and a step
 * that fails throws with its own message. Drawing and packing go through one reused picture and
 * two reused buffers, so a stretch of repeated frames costs one conversion. What is needed
 * afterwards is left in state, while the host is told of progress frame by frame.
 */
#include "compose/video_stream_writer.h"

#include "compose/frame_drawing.h"
#include "compose/stream_timing.h"
#include "imaging/dib.h"
#include "imaging/error.h"
#include "vfw/codecs.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

namespace compose {
namespace {

// Codes without a case of their own get the general message, so there is a text for any failure.
QString scratchOpenMessage(vfw::HRESULT result)
{
    switch (result) {
    case vfw::AVIERR_BADFORMAT:
        return QStringLiteral("The file couldnt be read, indicating a corrupt file or an "
                              "unrecognized format");
    case vfw::AVIERR_MEMORY:
        return QStringLiteral("file could not be opened because of insufficient memory.");
    case vfw::AVIERR_FILEREAD:
        return QStringLiteral("A disk error occurred while reading the file.");
    case vfw::AVIERR_FILEOPEN:
        return QStringLiteral("A disk error occurred while opening the file.");
    case vfw::REGDB_E_CLASSNOTREG:
        return QStringLiteral("According to the registry, the type of file specified in "
                              "AVIFileOpen does not have a handler to process it.");
    default:
        return QStringLiteral("Unable to open AVI file in WRITE mode");
    }
}

// dwRate / dwScale is the rate that is really stored: 24 frames per second give scale 42, and 1000
// / 42 is about 23.8. FramesPerSecond must not be 0 here, because streamScale divides by it.
vfw::AVISTREAMINFO videoStreamHeader(const CompositionRun &run)
{
    vfw::AVISTREAMINFO info;
    info.fccType = vfw::streamtypeVIDEO;
    info.fccHandler = 0;
    info.dwFlags = 0;
    info.dwScale = streamScale(run.FramesPerSecond);
    info.dwRate = 1000;
    info.dwSuggestedBufferSize = 0;
    info.rcFrame = {0, 0, run.FrameWidth, run.FrameHeight};
    return info;
}

// One header block and one image buffer for the whole run. A frame that shares its pixels
// with the frame before is the same picture, so its drawn and packed bytes are reused.
class FramePacker
{
public:
    // Keeps references to both arguments, so they must outlive the packer.
    FramePacker(const CompositionRun &run, QImage &framePicture)
        : run(run)
        , framePicture(framePicture)
    { }

    // Leaves the result in headerBlock and image. Calls must take the indexes in ascending order
    // from 0, since skipping a repeated picture relies on the buffers still holding the frame
    // before.
    void pack(int index)
    {
        const QImage &frame = run.FrameList[std::size_t(index)];
        // Copies of a QImage share one cacheKey until one of them is modified. Equal pictures that
        // were loaded separately have different keys and are packed again.
        if (index > 0 && frame.cacheKey() == run.FrameList[std::size_t(index) - 1].cacheKey())
            return;
        // A 24-bit frame of the frame size would be drawn pixel for pixel, stretched or not.
        const bool drawnAlready
            = frame.format() == QImage::Format_BGR888 && frame.size() == framePicture.size();
        if (!drawnAlready)
            drawFrame(frame, framePicture, run.StretchFrames);
        const QImage &drawn = drawnAlready ? frame : framePicture;
        const imaging::FrameSizes sizes = imaging::GetFrameSizes(drawn, run.PixelBits);
        // GetFrameBits writes through bare pointers, so both buffers need their full size first.
        headerBlock.resize(std::size_t(sizes.headerBlockSize));
        image.resize(std::size_t(sizes.imageSize));
        if (!imaging::GetFrameBits(drawn, run.PixelBits, headerBlock.data(), image.data()))
            throw pictoreel::Error(
                QStringLiteral("Unable to get the pixels of frame %1 at %2 bits per pixel")
                    .arg(index)
                    .arg(run.PixelBits)
                    .toStdString());
    }

    std::vector<std::uint8_t> headerBlock;
    std::vector<std::uint8_t> image;

private:
    const CompositionRun &run;
    QImage &framePicture;
};

void writeFrames(const CompositionRun &run, ComposeHost &host, vfw::PAVISTREAM videoStream,
                 QImage &framePicture)
{
    const int frameCount = int(run.FrameList.size());
    host.setProgressMaximum(frameCount);
    host.setProgressPosition(0);

    FramePacker packer(run, framePicture);
    for (int i = 0; i < frameCount; ++i) {
        packer.pack(i);
        // The format comes from the first packed header block, so it is set after that pack and
        // before the first write. Header blocks of later frames are not passed on; their images
        // are stored under the first frame's format.
        if (i == 0
            && vfw::AVIStreamSetFormat(videoStream, 0, packer.headerBlock.data(),
                                       long(packer.headerBlock.size()))
                != vfw::AVIERR_OK)
            throw pictoreel::Error("Unable to set AVI Format");
        long samplesWritten = 0;
        long bytesWritten = 0;
        // One sample is written at position i, so a repeated picture still takes its own place in
        // the stream.
        if (vfw::AVIStreamWrite(videoStream, i, 1, packer.image.data(), long(packer.image.size()),
                                vfw::AVIIF_KEYFRAME, &samplesWritten, &bytesWritten)
            != vfw::AVIERR_OK)
            throw pictoreel::Error("Add Frame Error");
        host.setProgressPosition(i + 1);
    }
}

} // namespace

void WriteVideoStream(const CompositionRun &run, ComposeHost &host, ComposeState &state)
{
    // Made on every run, in addition to the call at program start.
    vfw::AVIFileInit();

    vfw::PAVIFILE scratchFile = nullptr;
    const vfw::HRESULT opened
        = vfw::AVIFileOpen(&scratchFile, QFile::encodeName(run.ScratchFileName).constData(),
                           vfw::OF_WRITE | vfw::OF_CREATE, nullptr);
    if (opened != vfw::AVIERR_OK)
        throw pictoreel::Error(scratchOpenMessage(opened).toStdString());
    // Stored in state before the next step that can throw, so the open file is not lost with the
    // local pointer.
    state.ScratchFile.reset(scratchFile);

    QImage framePicture(run.FrameWidth, run.FrameHeight, QImage::Format_BGR888);
    if (framePicture.isNull())
        throw pictoreel::Error("Out of memory");

    // Must come before videoStreamHeader, where this value becomes an integer divisor.
    if (run.FramesPerSecond == 0)
        throw pictoreel::Error("Floating point division by zero");
    const vfw::AVISTREAMINFO header = videoStreamHeader(run);
    vfw::PAVISTREAM createdStream = nullptr;
    if (vfw::AVIFileCreateStream(scratchFile, &createdStream, &header) != vfw::AVIERR_OK)
        throw pictoreel::Error("Unable to create AVI Stream");
    const StreamHandle VideoStream(createdStream);

    // The choice starts from zeroed options on every run; a cancel saves without options.
    state.CompressOptions = vfw::AVICOMPRESSOPTIONS {};
    // Points at a member of state itself, so state must stay at the same address for as long as
    // this pointer is used.
    state.CompressOptionsRef = &state.CompressOptions;
    vfw::PAVISTREAM streams[] = {VideoStream.get()};
    if (!vfw::AVISaveOptions(nullptr, vfw::ICMF_CHOOSE_KEYFRAME | vfw::ICMF_CHOOSE_DATARATE, 1,
                             streams, &state.CompressOptionsRef))
        state.CompressOptionsRef = nullptr;

    writeFrames(run, host, VideoStream.get(), framePicture);

    // Made after the frames are written, so that the editable stream starts from the complete one.
    vfw::PAVISTREAM editable = nullptr;
    if (vfw::CreateEditableStream(&editable, VideoStream.get()) != vfw::AVIERR_OK)
        throw pictoreel::Error("Unable to create Editable Stream");
    state.EditVideoStream.reset(editable);
}

} // namespace compose
