/*
 * Sets FFmpeg's process-wide log level from an environment variable. The value is looked up in a
 * fixed table; one that matches no entry leaves the level at fatal, and calls after the first
 * change nothing.
 */
#include "media/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <array>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace media {
namespace {

// The av_log level a PICTOREEL_FFMPEG_LOG value names; nullopt for an empty or unknown value.
std::optional<int> ffmpegLogLevelNamed(std::string_view value)
{
    constexpr std::array<std::pair<std::string_view, int>, 10> levels = {{
        {"quiet", AV_LOG_QUIET},
        {"panic", AV_LOG_PANIC},
        {"fatal", AV_LOG_FATAL},
        {"error", AV_LOG_ERROR},
        {"warning", AV_LOG_WARNING},
        {"info", AV_LOG_INFO},
        {"verbose", AV_LOG_VERBOSE},
        {"debug", AV_LOG_DEBUG},
        {"trace", AV_LOG_TRACE},
        // On, at the level FFmpeg's own tools start at.
        {"1", AV_LOG_INFO},
    }};
    // The comparison is exact, so "Info" finds nothing.
    for (const auto &[name, level] : levels)
        if (name == value)
            return level;
    return std::nullopt;
}

} // namespace

void quietFfmpegLogging()
{
    // Threads that arrive during the first call wait for it, so each returns with the level
    // already set.
    static std::once_flag once;
    std::call_once(once, [] {
        const char *asked = std::getenv("PICTOREEL_FFMPEG_LOG");
        const std::string_view value = asked ? asked : "";
        const std::optional<int> level = ffmpegLogLevelNamed(value);
        // Unset, empty and "0" fall back without a word; another unknown value is reported first.
        if (!level && !value.empty() && value != "0")
            std::cerr << "PICTOREEL_FFMPEG_LOG=" << value
                      << " is not 1 or a level (quiet, panic, fatal, error, warning, info, "
                         "verbose, debug, trace); FFmpeg's log stays off\n";
        av_log_set_level(level.value_or(AV_LOG_FATAL));
    });
}

} // namespace media
