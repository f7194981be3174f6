#pragma once

#include "imaging/decode_hint.h"

#include <QImage>
#include <QString>
#include <vector>

namespace compose {

// Where the pictures of a run come from. A composition asks for each picture when it needs
// it, possibly from a worker thread while the caller's thread waits, so picture() must be
// safe to call from another thread. It throws pictoreel::Error naming the file when the
// picture can no longer be read.
// A picture as read for drawing, perhaps smaller than stored, and its upright full size,
// which decides where it is placed.
struct SourcePicture
{
    QImage picture;
    QSize fullSize;
};

class PictureSource
{
public:
    virtual ~PictureSource() = default;
    virtual int pictureCount() const = 0;
    virtual QImage picture(int index) const = 0;
    // The bytes of the picture's file when it is a JPEG read whole, so that a writer may take
    // its stored planes; empty otherwise, or when the file cannot be read (picture() then
    // says why).
    virtual QByteArray jpegFileData(int /*index*/) const { return {}; }
    // The picture to draw; a source that reads files may follow the hint and decode it at
    // a reduced scale. The same guarantees as picture().
    virtual SourcePicture pictureToDraw(int index, const imaging::DecodeHint &) const
    {
        QImage read = picture(index);
        const QSize size = read.size();
        return {std::move(read), size};
    }
    // How messages name the picture: its file name where it has one.
    virtual QString pictureName(int index) const
    {
        return QStringLiteral("picture %1").arg(index + 1);
    }
};

// Pictures already held in memory.
class PicturesInMemory : public PictureSource
{
public:
    PicturesInMemory(const std::vector<QImage> &pictures)
        : pictures(pictures)
    { }
    int pictureCount() const override { return int(pictures.size()); }
    QImage picture(int index) const override { return pictures[std::size_t(index)]; }

private:
    const std::vector<QImage> &pictures;
};

} // namespace compose
