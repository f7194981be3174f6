#pragma once

#include "imaging/decode_hint.h"

#include <QImage>
#include <QString>
#include <vector>

namespace imaging {

struct NamedPicture
{
    QString name;
    QImage picture;
    // For a frame of an animated file (GIF, WebP): how long the file shows it, 0 for a
    // still picture. A GIF delay of 0 stays 0 here.
    int delayMilliseconds = 0;
    bool animationFrame = false;
    // The upright size at full scale; larger than the picture's own when a hint let the
    // reader decode it smaller.
    QSize fullSize;
};

// Reads a picture file; its extension (any case) chooses the reader:
// ".jpg"/".jpeg" JPEG turned upright by its EXIF orientation, ".heic"/".heif"/".avif" through
// libheif, upright, every picture of the file its own entry named as a GIF frame (a file of
// that name holding another kind of picture is read as what it holds), ".gif" every frame
// composited at full size (named "file.gif_0", "file.gif_1", ...), ".bmp" bitmap (1, 4, 8, 16, 24,
// 32 bits, RLE, top-down), ".png", ".webp", ".tif"/".tiff" through Qt's readers with transparent
// pixels over black (an animated WebP gives one entry per frame, named as a GIF's). Names carry the
// file name without its folder. Pictures come back in the reader's own format. An unknown extension
// or a file its reader rejects throws pictoreel::Error naming the file; nothing is returned then.
// A hint may let a reader decode a picture at a reduced scale (see DecodeHint).
std::vector<NamedPicture> readPictureFile(const QString &path, const DecodeHint &hint = {});

// How many entries readPictureFile gives for the file: a HEIF file's pictures are counted
// from its boxes without decoding them, other files are read. Throws as readPictureFile.
int pictureCountOf(const QString &path);

} // namespace imaging
