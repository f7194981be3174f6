#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

namespace imaging {

// The EXIF orientation (1 to 8) that a JPEG file records in its APP1 block: how the stored
// pixels must be turned to stand upright. 1 when the file has no such block or the block is
// cut, malformed or out of range; only the first directory is read, so no link can loop.
int jpegExifOrientation(const QByteArray &jpeg);

// The TIFF structure inside the first APP1 EXIF block of a JPEG file; empty when there is
// none or the markers before it are cut or malformed.
QByteArrayView jpegExifTiff(const QByteArray &jpeg);

// The picture stored with that orientation, turned upright: 2 mirrored left-right,
// 3 turned half round, 4 mirrored top-bottom, 5 transposed, 6 turned a quarter clockwise,
// 7 transversed, 8 turned a quarter anticlockwise. Any other value returns the picture as it is.
QImage turnUpright(const QImage &picture, int orientation);

} // namespace imaging
