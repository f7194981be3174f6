#pragma once

#include <QString>

#include <cstdint>
#include <span>

// A duration as the status bar says it: "0.21 s", "1 min 15.00 s".
QString durationText(double seconds);

// What the list makes at its counts: "3 pictures, 12 frames, 0.50 s" at the stream's real
// rate; without the length when the rate has no stream timing.
QString listStatusText(std::span<const std::int32_t> counts, int framesPerSecond);
