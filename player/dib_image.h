#pragma once

#include <QImage>

// Converts a packed device-independent bitmap (header, colour table, pixels; rows bottom-up
// unless the height is negative) to an RGB32 picture, reusing `image` when it already has the
// size. Uncompressed 1, 4, 8, 16, 24 and 32 bits; false for anything else.
bool imageFromPackedDib(const void *packedDib, QImage &image);

// Points `image` at the pixels of a 32-bit top-down frame from a frame decoder opened for that
// layout (alpha already opaque), without copying them: valid until the decoder's next frame.
// False for any other frame.
bool wrapDecodedFrame(const void *packedDib, QImage &image);
