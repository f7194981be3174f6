#pragma once

namespace media {

// FFmpeg's log stays quiet about the damaged frames the libraries meet (the caller gets a
// result code), unless PICTOREEL_FFMPEG_LOG asks for it: "1" or a level name (quiet, panic,
// fatal, error, warning, info, verbose, debug, trace) writes it to stderr from that level up.
// Called before FFmpeg is first used; the variable is read once.
void quietFfmpegLogging();

} // namespace media
