#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace imaging {

struct NamedPicture
{
    QString name;
    QImage picture;
};

// Reads a picture file; its extension (any case) chooses the reader:
// ".jpg"/".jpeg" JPEG, ".gif" every frame composited at full size (named "file.gif_0",
// "file.gif_1", ...), ".bmp" bitmap (1, 4, 8, 16, 24, 32 bits, RLE, top-down).
// Names carry the file name without its folder. Pictures come back in the reader's own
// format. An unknown extension or a file its reader rejects throws pictoreel::Error naming
// the file; nothing is returned then.
std::vector<NamedPicture> readPictureFile(const QString &path);

} // namespace imaging
