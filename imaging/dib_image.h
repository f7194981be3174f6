#pragma once

#include <QImage>

namespace imaging {

// Converts a packed device-independent bitmap (header, colour table, pixels; rows bottom-up
// unless the height is negative) to a picture, reusing `image` when it already has the size
// and format. Uncompressed 1, 4, 8, 16, 24 and 32 bits; false for anything else.
// `format` is Format_RGB32 (the display's own, for drawing) or Format_BGR888 (what the
// savers write, so 24-bit frames are copied row by row).
bool imageFromPackedDib(const void *packedDib, QImage &image,
                        QImage::Format format = QImage::Format_RGB32);

} // namespace imaging
