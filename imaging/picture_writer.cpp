#include "imaging/picture_writer.h"

#include "imaging/error.h"
#include "imaging/jpeg_codec.h"
#include "imaging/little_endian.h"

#include <QSaveFile>
#include <cstring>

extern "C" {
#include <gif_lib.h>
}

namespace imaging {
namespace {

[[noreturn]] void failSaving()
{
    throw pictoreel::Error(savingErrorText);
}

// Writes the whole file or nothing: the bytes go to a temporary file beside the target,
// which replaces the target only once everything is on disk.
void writeWholeFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        failSaving();
}

QByteArray encodeBmp24(const QImage &picture)
{
    const QImage source = picture.convertToFormat(QImage::Format_BGR888);
    const qsizetype rowBytes = (qsizetype(source.width()) * 3 + 3) / 4 * 4;
    const qsizetype imageSize = rowBytes * source.height();
    const qsizetype headerSize = 14 + 40;
    if (headerSize + imageSize > 0xffffffffLL)
        failSaving();
    QByteArray bytes(headerSize + imageSize, '\0');
    auto *out = reinterpret_cast<std::uint8_t *>(bytes.data());
    // BITMAPFILEHEADER
    out[0] = 'B';
    out[1] = 'M';
    putLe32(out + 2, static_cast<std::uint32_t>(bytes.size())); // bfSize
    putLe32(out + 10, static_cast<std::uint32_t>(headerSize)); // bfOffBits
    // BITMAPINFOHEADER
    putLe32(out + 14, 40); // biSize
    putLe32(out + 18, static_cast<std::uint32_t>(source.width())); // biWidth
    putLe32(out + 22, static_cast<std::uint32_t>(source.height())); // biHeight, bottom-up
    putLe16(out + 26, 1); // biPlanes
    putLe16(out + 28, 24); // biBitCount
    putLe32(out + 34, static_cast<std::uint32_t>(imageSize)); // biSizeImage
    std::uint8_t *rows = out + headerSize;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(rows + (source.height() - 1 - y) * rowBytes, source.constScanLine(y),
                    size_t(source.width()) * 3);
    return bytes;
}

// ---- GIF through giflib ----

int appendToBytes(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// giflib reports failures by return codes; the map object is always freed.
bool writeGif(const QImage &indexed, QByteArray *bytes)
{
    GifColorType colours[256];
    std::memset(colours, 0, sizeof colours);
    const QList<QRgb> table = indexed.colorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i)
        colours[i]
            = {static_cast<GifByteType>(qRed(table[i])), static_cast<GifByteType>(qGreen(table[i])),
               static_cast<GifByteType>(qBlue(table[i]))};
    ColorMapObject *map = GifMakeMapObject(256, colours);
    if (!map)
        return false;
    int error = 0;
    GifFileType *gif = EGifOpen(bytes, appendToBytes, &error);
    bool done = gif != nullptr;
    done = done && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; done && y < indexed.height(); ++y)
        done = EGifPutLine(gif, const_cast<GifPixelType *>(indexed.constScanLine(y)),
                           indexed.width())
            == GIF_OK;
    if (gif && EGifCloseFile(gif, &error) != GIF_OK)
        done = false;
    GifFreeMapObject(map);
    return done;
}

template <typename Encode> void save(const QImage &picture, const QString &fileName, Encode encode)
{
    if (picture.isNull())
        failSaving();
    QByteArray bytes;
    try {
        bytes = encode(picture);
    } catch (const std::bad_alloc &) {
        failSaving();
    }
    writeWholeFile(fileName, bytes);
}

} // namespace

void saveAsBmp(const QImage &picture, const QString &fileName)
{
    save(picture, fileName, encodeBmp24);
}

void saveAsJpeg(const QImage &picture, const QString &fileName)
{
    save(picture, fileName, [](const QImage &p) { return encodeJpeg(p, 90); });
}

void saveAsGif(const QImage &picture, const QString &fileName)
{
    save(picture, fileName, [](const QImage &p) {
        const QImage indexed = decodeJpegQuantized(encodeJpeg(p, 90), 236);
        QByteArray bytes;
        if (!writeGif(indexed, &bytes))
            failSaving();
        return bytes;
    });
}

} // namespace imaging
