#pragma once

#include "player/frame_supply.h"
#include "vfw/handle_ptr.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

// An AVI file open for playing: the file, its first video stream with a decoder for it, and its
// first audio stream when it has one. Everything is given back when the value goes, the
// decoder before the streams and the streams before the file.
class OpenVideo
{
public:
    // Null, silently, when the file, its video stream or a decoder for that cannot be had.
    static std::unique_ptr<OpenVideo> open(const QString &fileName);

    OpenVideo(const OpenVideo &) = delete;
    OpenVideo &operator=(const OpenVideo &) = delete;

    // From the video stream's header, as read when the file was opened.
    int frameCount() const { return std::int32_t(header.dwLength); }
    int firstFrame() const { return std::int32_t(header.dwStart); }
    QSize frameSize() const;
    // Milliseconds between frames, rounded to the nearest; 0 for a rate of 0.
    std::uint32_t framePeriodMs() const;

    vfw::PAVISTREAM video() const { return videoStream.get(); }
    // Null when the file has no sound.
    vfw::PAVISTREAM audio() const { return audioStream.get(); }
    FrameSupply &frames() { return *supply; }

private:
    OpenVideo(vfw::FilePtr file, vfw::StreamPtr video, vfw::StreamPtr audio,
              vfw::GetFramePtr decoder);

    vfw::FilePtr file;
    vfw::StreamPtr videoStream;
    vfw::StreamPtr audioStream;
    vfw::AVISTREAMINFO header {};
    std::unique_ptr<FrameSupply> supply;
};
