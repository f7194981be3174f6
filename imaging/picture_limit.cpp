/*
 * A plain test of a picture's pixel count, and a wrapper that turns a failed test into an
 * exception.
 */
#include "imaging/picture_limit.h"

#include "imaging/error.h"

namespace imaging {

bool exceedsPictureLimit(std::int64_t width, std::int64_t height)
{
    // Dividing the limit avoids the overflow width * height could give: at width 20000 the height
    // may reach 8947.
    return width > 0 && height > maxPicturePixels / width;
}

void checkPictureSize(const std::string &what, std::int64_t width, std::int64_t height)
{
    if (exceedsPictureLimit(width, height))
        throw pictoreel::Error(what + " of " + std::to_string(width) + "x" + std::to_string(height)
                               + " pixels is too large: the limit is "
                               + std::to_string(maxPicturePixels) + " pixels");
}

} // namespace imaging
