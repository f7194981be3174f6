#pragma once

#include <optional>
#include <string_view>

namespace media {

// FFmpeg's log stays quiet about the damaged frames the libraries meet (the caller gets a
// result code), unless PICTOREEL_FFMPEG_LOG asks for it: "1" or a level name (quiet, panic,
// fatal, error, warning, info, verbose, debug, trace) writes it to stderr from that level up.
// Called before FFmpeg is first used; the variable is read once.
void quietFfmpegLogging();

// The av_log level a PICTOREEL_FFMPEG_LOG value names; nullopt for an empty or unknown value.
std::optional<int> ffmpegLogLevelNamed(std::string_view value);

} // namespace media
