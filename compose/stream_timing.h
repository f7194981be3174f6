#pragma once

#include <cstdint>

namespace compose {

// Frame rates whose stream timing can be written: 2000 and more round to a scale of 0.
constexpr std::int32_t minimumFramesPerSecond = 1;
constexpr std::int32_t maximumFramesPerSecond = 1999;

// dwScale of the video stream for dwRate 1000: 1000 / framesPerSecond rounded to the nearest
// whole number, halves to the even neighbour (24 -> 42, 16 -> 62, 400 -> 2). Computed on
// whole numbers so that a half is exactly a half. framesPerSecond must be positive.
std::uint32_t streamScale(std::int32_t framesPerSecond);

} // namespace compose
