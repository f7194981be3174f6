// libFuzzer target: any bytes are searched for a JPEG's EXIF orientation and read as a TIFF
// structure; a small picture is then turned upright by the orientation found.

#include "imaging/exif_orientation.h"
#include "imaging/tiff_tags.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const int orientation = imaging::jpegExifOrientation(bytes);
    if (orientation < 1 || orientation > 8)
        __builtin_trap(); // an orientation is always one of the eight
    imaging::firstTiffShort(bytes.constData(), bytes.size(), 0x0112);

    QImage picture(3, 2, QImage::Format_BGR888);
    picture.fill(Qt::white);
    const QImage upright = imaging::turnUpright(picture, orientation);
    if (upright.size() != (orientation >= 5 ? QSize(2, 3) : QSize(3, 2)))
        __builtin_trap(); // the last four turn a quarter, the others keep the shape
    return 0;
}
