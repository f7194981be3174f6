#include "app/kept_picture.h"

#include "imaging/error.h"

#include <cstring>

namespace {

// Fast compression: an effect's result is kept once and read back now and then.
constexpr int compressionLevel = 1;

// The row length of a picture that QImage allocates itself.
qsizetype ownRowBytes(QSize size, QImage::Format format)
{
    const qsizetype bits = qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel();
    return (bits + 31) / 32 * 4;
}

} // namespace

KeptPicture::KeptPicture(const QImage &picture)
    : size(picture.size())
    , format(picture.format())
    , colourTable(picture.colorTable())
{
    if (picture.isNull())
        return;
    // A picture over memory of its own may have longer rows than the one restore() makes.
    const QImage laidOut
        = picture.bytesPerLine() == ownRowBytes(size, format) ? picture : picture.copy();
    compressedBits = qCompress(laidOut.constBits(), laidOut.sizeInBytes(), compressionLevel);
}

QImage KeptPicture::restore() const
{
    if (compressedBits.isEmpty())
        return QImage();
    QImage picture(size, format);
    const QByteArray bits = qUncompress(compressedBits);
    if (picture.isNull() || bits.size() != picture.sizeInBytes())
        throw pictoreel::Error("Not enough memory to read back a picture changed by the effects");
    std::memcpy(picture.bits(), bits.constData(), size_t(bits.size()));
    picture.setColorTable(colourTable);
    return picture;
}
