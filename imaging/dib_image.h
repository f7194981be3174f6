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

// Points `image` at the pixels of a 32-bit (RGB32) or 24-bit (BGR888) top-down frame from a
// frame decoder opened for that layout, without copying them: valid until the decoder's next
// frame. False for any other frame.
bool wrapDecodedFrame(const void *packedDib, QImage &image);

} // namespace imaging
