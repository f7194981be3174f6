/*
 * Opens an AVI file as a chain of handles, each owned as soon as it is obtained, so an early
 * return releases those before it. The decoder then moves into the frame supply, and the stream
 * header read at construction answers the questions about size and timing.
 */
#include "player/open_video.h"

#include "vfw/frame_decoder.h"

#include <QFile>

std::unique_ptr<OpenVideo> OpenVideo::open(const QString &fileName)
{
    if (fileName.isEmpty())
        return nullptr;
    const QByteArray name = QFile::encodeName(fileName);
    vfw::PAVIFILE rawFile = nullptr;
    if (vfw::AVIFileOpen(&rawFile, name.constData(), vfw::OF_READ, nullptr) != vfw::AVIERR_OK)
        return nullptr;
    vfw::FilePtr file(rawFile);
    vfw::PAVISTREAM rawVideo = nullptr;
    if (vfw::AVIFileGetStream(file.get(), &rawVideo, vfw::streamtypeVIDEO, 0) != vfw::AVIERR_OK)
        return nullptr;
    vfw::StreamPtr video(rawVideo);
    // 32-bit top-down rows: the layout of the picture drawn, so frames are drawn as they are.
    vfw::GetFramePtr decoder(vfw::openTopDownFrames(video.get(), 32));
    if (!decoder)
        return nullptr;
    // Sound is optional: a failure here leaves a null stream and the file still opens.
    vfw::PAVISTREAM rawAudio = nullptr;
    if (vfw::AVIFileGetStream(file.get(), &rawAudio, vfw::streamtypeAUDIO, 0) != vfw::AVIERR_OK)
        rawAudio = nullptr;
    return std::unique_ptr<OpenVideo>(new OpenVideo(std::move(file), std::move(video),
                                                    vfw::StreamPtr(rawAudio), std::move(decoder)));
}

OpenVideo::OpenVideo(vfw::FilePtr file, vfw::StreamPtr video, vfw::StreamPtr audio,
                     vfw::GetFramePtr decoder)
    : file(std::move(file))
    , videoStream(std::move(video))
    , audioStream(std::move(audio))
    , supply(std::make_unique<FrameSupply>(std::move(decoder)))
{
    vfw::AVIStreamInfo(videoStream.get(), &header, sizeof header);
}

QSize OpenVideo::frameSize() const
{
    // The right and bottom edges lie just outside the frame, so plain differences give its size.
    return QSize(header.rcFrame.right - header.rcFrame.left,
                 header.rcFrame.bottom - header.rcFrame.top);
}

// scale * 1000 / rate, as MulDiv rounds (halves away from zero).
std::uint32_t OpenVideo::framePeriodMs() const
{
    if (header.dwRate == 0)
        return 0;
    // Adding half the rate before dividing rounds to nearest: scale 1, rate 15 gives (1000 + 7) /
    // 15 = 67. The product needs 64 bits once the scale passes about 4.29 million.
    return std::uint32_t((std::uint64_t(header.dwScale) * 1000 + header.dwRate / 2)
                         / header.dwRate);
}
