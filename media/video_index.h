#pragma once

extern "C" {
#include <libavutil/rational.h>
}

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

// What a scan of a video file's packets found: the frames in presentation order with their
// times, and the key frames a decoder can start at. Made once per file; readers share it.
struct VideoIndex
{
    std::string path;
    std::string container; // libavformat's name: "mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm"
    std::string codec; // "h264", "vp9", ...
    int streamIndex = -1;
    int codedWidth = 0;
    int codedHeight = 0;
    int rotation = 0; // clockwise, 0, 90, 180 or 270, as the display matrix asks
    AVRational timeBase {1, 1};
    // Timestamps of the frames shown, in the order shown.
    std::vector<std::int64_t> framePts;
    struct Key
    {
        std::int64_t pts;
        std::int64_t dts;
        std::int64_t position; // in bytes, -1 when unknown
    };
    std::vector<Key> keys; // by presentation time
    bool fromContainerIndex = false; // else from a scan of every packet
    double duration = 0; // seconds from the first frame to the end of the last
    std::string colourSpace;
    std::string colourPrimaries;
    std::string colourTransfer;
    std::string colourRange;
    int soundStream = -1;
    std::string soundCodec;

    std::int64_t frameCount() const { return std::int64_t(framePts.size()); }
    int width() const { return rotation % 180 ? codedHeight : codedWidth; }
    int height() const { return rotation % 180 ? codedWidth : codedHeight; }
    // Seconds from the first frame's start.
    double frameStart(std::int64_t frame) const;
    double meanRate() const;
};

enum class ContainerIndex { Trusted, Ignored };

// Opens the file and finds its frames: from the container's own index where it can be
// trusted, else by a scan of every packet. Throws pictoreel::Error naming the file when it
// cannot be read, holds no video, its video has no decoder or its rotation is not a multiple
// of 90 degrees.
std::shared_ptr<const VideoIndex> indexVideo(const std::string &path,
                                             ContainerIndex trust = ContainerIndex::Trusted);

} // namespace media
