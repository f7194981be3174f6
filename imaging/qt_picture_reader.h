#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace imaging {

struct DecodedFrame
{
    QImage picture;
    int delayMilliseconds; // how long an animation shows the frame; 0 for a still picture
};

// Decodes a PNG, WebP or TIFF file (format "png", "webp" or "tiff") with Qt's image readers:
// every frame of an animated file as the whole canvas, transparent pixels laid over black,
// in Format_RGB32, 16-bit channels rounded to 8. Pictures of more than 2^26 pixels, TIFF
// deeper than 8 bits other than 16, and CMYK are refused before their pixels are read; a cut
// or malformed file throws pictoreel::Error.
std::vector<DecodedFrame> decodeWithQtReader(const QByteArray &data, const QByteArray &format);

} // namespace imaging
