#pragma once

#include "extract/frame_clock.h"
#include "vfw/handle_ptr.h"

#include <QImage>
#include <QSize>

#include <string>

// The video of a file opened as the player opens it: file, first video stream, decoder.
// Members are released in reverse order: the decoder, then the stream, then the file.
class ExtractVideoSource
{
public:
    explicit ExtractVideoSource(const std::string &fileName);

    FrameClock clock() const;
    QSize size() const;

    // Frame `position` as 24-bit rows. Frames asked for in order step the decoder forward
    // from one to the next; any other goes through the decoder's seek.
    void frame(int position, QImage &picture);

private:
    std::string fileName;
    vfw::FilePtr file;
    vfw::StreamPtr stream;
    vfw::GetFramePtr decoder;
};
