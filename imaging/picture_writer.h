#pragma once

#include <QImage>
#include <QString>

namespace imaging {

// The message of every failure while a picture file is written.
inline constexpr const char *savingErrorText = "An error occured during the saving process.";

// Each writer replaces fileName only when the whole file could be written; on failure it
// throws pictoreel::Error(savingErrorText) and leaves no partial file behind.

// A 24-bit BMP file.
void saveAsBmp(const QImage &picture, const QString &fileName);

// A baseline colour JPEG file at quality 90, or at the quality given (1 to 100).
void saveAsJpeg(const QImage &picture, const QString &fileName);
void saveAsJpeg(const QImage &picture, const QString &fileName, int quality);

// A lossless 24-bit PNG file.
void saveAsPng(const QImage &picture, const QString &fileName);

// Bytes made elsewhere (an animated GIF), written whole or not at all.
void saveBytes(const QByteArray &bytes, const QString &fileName);

// A GIF file: the picture goes through a quality 90 JPEG, which is decoded with the two-pass
// quantiser to at most 236 colours with Floyd-Steinberg dithering.
void saveAsGif(const QImage &picture, const QString &fileName);

} // namespace imaging
