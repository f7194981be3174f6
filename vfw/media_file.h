#pragma once

#include "vfw/stream_data.h"

#include <memory>
#include <string>
#include <vector>

namespace vfw {

// The file handler for every container that is not RIFF: libavformat reads it, and its
// first video stream becomes a stream whose frames a GetFrame decodes through media/'s
// reader, numbered in the order they are shown, upright as the display matrix says. Its first
// sound stream that decodes follows as a 16-bit PCM stream, decoded as it is read.
// AVIERR_NODATA when it holds no video; REGDB_E_CLASSNOTREG when it cannot be read as a
// video at all.
HRESULT readMediaFile(const std::string &fileName,
                      std::vector<std::shared_ptr<StreamData>> &streams);

// What libavformat and the scan said of a stream read that way (container, codec, frame
// times, rotation, colours); null for streams of AVI and WAVE files.
const media::VideoIndex *mediaVideoIndex(PAVISTREAM stream);

} // namespace vfw
