#pragma once

#include <string>

namespace media {

// FFmpeg's words for one of its negative error codes ("Invalid argument").
std::string ffmpegErrorText(int code);

} // namespace media
