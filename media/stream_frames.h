#pragma once

#include "media/video_index.h"

#include <optional>

struct AVFormatContext;

namespace media {

// The frames of one video stream as its packets give them, in decoding order.
struct StreamFrames
{
    std::vector<std::int64_t> shownPts; // of the frames shown
    std::vector<VideoIndex::Key> keys;
    std::int64_t lastDuration = 0; // of the last frame shown, 0 when its packet gives none
};

// Reads every packet of the stream from the start: right whatever the container's index says.
StreamFrames scanStreamFrames(AVFormatContext &input, int stream);

// The frames from the container's own index, without reading them, where that index can be
// trusted: an MP4 or QuickTime file whose sample tables agree with libavformat's index and
// with the packets read at both ends of the stream. Nullopt for every other file.
std::optional<StreamFrames> indexedStreamFrames(AVFormatContext &input, int stream,
                                                const std::string &path);

} // namespace media
