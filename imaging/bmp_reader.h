#pragma once

#include <QByteArray>
#include <QImage>

namespace imaging {

// Decodes a BMP file: 1, 4 and 8 bits (Format_Mono / Format_Indexed8 with the file's colour
// table), RLE4 and RLE8, 16 bits and 32 bits with or without bit fields (Format_RGB32, or
// Format_ARGB32 when an alpha mask is given), 24 bits (Format_BGR888); bottom-up or top-down.
// A file that is cut short or malformed throws pictoreel::Error with the reason.
QImage decodeBmp(const QByteArray &data);

} // namespace imaging
