#pragma once

#include <QImage>
#include <QString>

// The files into which extracted frames are written.

enum class FrameFileFormat { Gif, Jpeg, Bmp, Png };

// ".gif", ".jpg", ".bmp" or ".png".
QString frameFileExtension(FrameFileFormat format);

// The file of the frame at `place` (counted from 1) in the range: the chosen name exactly
// as given, "_", the place and the extension ("walk" -> "walk_1.gif").
QString frameFileName(const QString &chosenName, int place, FrameFileFormat format);

// What follows the "_": the place counted from 1 (padded with zeros to `digits` when that is
// not 0), the frame number in six digits ("clip_000123.png") or the frame's time
// ("clip_00-01-02.500.png").
enum class FrameNaming { Counter, FrameNumber, Time };
struct FrameNameRule
{
    FrameNaming naming = FrameNaming::Counter;
    int digits = 0;
};
QString frameFileName(const QString &chosenName, const FrameNameRule &rule, int place, int frame,
                      double seconds, FrameFileFormat format);

// Writes the picture in the format: GIF through a quality 90 JPEG quantised to 236
// colours, JPEG at `jpegQuality`, BMP at 24 bits, PNG at 24 bits without loss. Throws
// pictoreel::Error "Cannot create file <name>" when no file can be made at that name, and the
// saver's own message when writing fails.
void saveFrameFile(const QImage &picture, const QString &fileName, FrameFileFormat format,
                   int jpegQuality = 90);
