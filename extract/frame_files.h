#pragma once

#include <QImage>
#include <QString>

// The files into which extracted frames are written.

enum class FrameFileFormat { Gif, Jpeg, Bmp };

// ".gif", ".jpg" or ".bmp".
QString frameFileExtension(FrameFileFormat format);

// The file of the frame at `place` (counted from 1) in the range: the chosen name exactly
// as given, "_", the place and the extension ("walk" -> "walk_1.gif").
QString frameFileName(const QString &chosenName, int place, FrameFileFormat format);

// Writes the picture in the format: GIF through a quality 90 JPEG quantised to 236
// colours, JPEG at quality 90, BMP at 24 bits. Throws pictoreel::Error
// "Cannot create file <name>" when no file can be made at that name, and the saver's own
// message when writing fails.
void saveFrameFile(const QImage &picture, const QString &fileName, FrameFileFormat format);
