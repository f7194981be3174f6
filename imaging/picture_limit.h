#pragma once

#include <cstdint>
#include <string>

namespace imaging {

// The most pixels a picture file may claim: a few header bytes can claim gigabytes, so every
// reader checks the size it is given before it takes any memory for the picture. Image
// libraries draw the line at about the same size (Pillow refuses above 2 x 2^30 / 4 / 3).
constexpr std::int64_t maxPicturePixels = 178956970;

bool exceedsPictureLimit(std::int64_t width, std::int64_t height);

// Throws pictoreel::Error ("WHAT of WxH pixels is too large: the limit is N pixels") when the
// size is beyond the limit.
void checkPictureSize(const std::string &what, std::int64_t width, std::int64_t height);

} // namespace imaging
