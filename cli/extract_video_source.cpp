/*
 * Opens the first video stream of a file and gives its timing, size and decoded frames. The
 * constructor opens file, stream and decoder in that order, each needing the one before, and
 * throws if a step fails, so the methods can count on all three. Timing and size come from the
 * stream, pictures from the decoder.
 */
#include "cli/extract_video_source.h"

#include "imaging/dib_image.h"
#include "imaging/error.h"
#include "vfw/avifile.h"
#include "vfw/failure_detail.h"
#include "vfw/frame_decoder.h"
#include "vfw/media_file.h"

#include <QFile>
#include <QString>

#include <cstdlib>

namespace {

// Leaves only by an exception: indexVideo is called for the error it may throw, and its result is
// dropped. When it returns, the general message follows, with the decoder's refusal added if there
// was one.
[[noreturn]] void cannotOpen(const std::string &fileName)
{
    // A decoder that exists but refused the video says why.
    const std::string refusal = vfw::takeFailureDetail();
    // For other containers, libavformat's reading says why.
    media::indexVideo(fileName);
    throw pictoreel::Error("cannot open " + fileName
                           + " as a video: not an AVI file, or no decoder for its video"
                           + (refusal.empty() ? "" : ": " + refusal));
}

} // namespace

ExtractVideoSource::ExtractVideoSource(const std::string &fileName)
    : fileName(fileName)
{
    vfw::takeFailureDetail(); // words left by an earlier failure are not this one's
    const QByteArray name = QFile::encodeName(QString::fromStdString(fileName));
    vfw::PAVIFILE openedFile = nullptr;
    if (vfw::AVIFileOpen(&openedFile, name.constData(), vfw::OF_READ, nullptr) != vfw::AVIERR_OK)
        cannotOpen(fileName);
    // Owned from here on, so a throw in a later step still releases it.
    file.reset(openedFile);
    vfw::PAVISTREAM openedStream = nullptr;
    if (vfw::AVIFileGetStream(file.get(), &openedStream, vfw::streamtypeVIDEO, 0) != vfw::AVIERR_OK)
        cannotOpen(fileName);
    stream.reset(openedStream);
    // Top-down 24-bit rows: the layout of the picture saved, so frames are saved as they are.
    decoder.reset(vfw::openTopDownFrames(stream.get(), 24));
    if (!decoder)
        cannotOpen(fileName);
}

FrameClock ExtractVideoSource::clock() const
{
    // With an index, each frame keeps its own start time, so uneven steps survive; without one,
    // the stream header gives a single rate.
    if (const media::VideoIndex *video = vfw::mediaVideoIndex(stream.get())) {
        std::vector<double> starts;
        starts.reserve(std::size_t(video->frameCount()));
        for (std::int64_t frame = 0; frame < video->frameCount(); ++frame)
            starts.push_back(video->frameStart(frame));
        return FrameClock::fromTimes(std::move(starts), video->duration);
    }
    vfw::AVISTREAMINFO info;
    vfw::AVIStreamInfo(stream.get(), &info, sizeof info);
    // Frames per second as a fraction: 30000 over 1001 gives about 29.97. A scale of 0 gives rate
    // 0 instead of a division by zero.
    const double rate = info.dwScale ? double(info.dwRate) / info.dwScale : 0;
    return FrameClock::constantRate(int(info.dwLength), rate);
}

QSize ExtractVideoSource::size() const
{
    vfw::BITMAPINFOHEADER format {};
    long formatSize = sizeof format;
    if (vfw::AVIStreamReadFormat(stream.get(), 0, &format, &formatSize) != vfw::AVIERR_OK)
        cannotOpen(fileName);
    // A bitmap header marks top-down rows by a negative height, so -480 means 480 rows.
    return {int(format.biWidth), int(std::abs(format.biHeight))};
}

// The picture may share rows that the decoder reuses for the next frame, so a caller that keeps it
// must copy it first.
void ExtractVideoSource::frame(int position, QImage &picture)
{
    // A null result skips both conversions and ends in the error below; the second conversion runs
    // only when the first declines the frame.
    const void *dib = vfw::AVIStreamGetFrame(decoder.get(), position);
    // 24-bit pictures: what every saver writes without converting them again.
    if (!dib
        || !(imaging::wrapDecodedFrame(dib, picture)
             || imaging::imageFromPackedDib(dib, picture, QImage::Format_BGR888)))
        throw pictoreel::Error(fileName + ": frame " + std::to_string(position)
                               + " cannot be decoded");
}
