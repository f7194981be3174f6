#pragma once

#include "compose/avi_settings.h"

#include <cstdint>
#include <span>
#include <vector>

namespace compose {

// The repetition counts a run uses: the list's own, or, with MatchSoundLength and a sound
// file, those counts shared out over as many frames as the sound lasts at the stream's real
// rate (an AVI's, whole milliseconds a frame; with exactFrameRate, FramesPerSecond itself, as
// the containers beyond AVI keep it). With GifOwnTiming, the frames of one GIF (the same number
// in `animationGroups`, one per count, -1 for other entries; empty for none) count as one
// picture in that sharing and keep their relative delays. Reading the sound's length throws
// pictoreel::Error as opening the sound track does.
std::vector<std::int32_t> countsForRun(std::span<const std::int32_t> RepetitionCounts,
                                       const ProprietesAvi &settings, bool exactFrameRate = false,
                                       std::span<const int> animationGroups = {});

} // namespace compose
