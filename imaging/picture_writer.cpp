/*
 * Encodes a picture completely in memory, then puts the bytes on disk in a single replacing step.
 * The picture formats share save, which refuses a null picture, runs the encoder it is given and
 * passes the result to writeWholeFile; ready-made bytes enter at that last step. Since encoding
 * ends before any file is created, a failed encode leaves the disk untouched.
 */
#include "imaging/picture_writer.h"

#include "imaging/dib.h"
#include "imaging/dib_layout.h"
#include "imaging/error.h"
#include "imaging/jpeg_codec.h"
#include "imaging/little_endian.h"
#include "imaging/png_codec.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <gif_lib.h>
}

namespace imaging {
namespace {

[[noreturn]] void failSaving()
{
    throw pictoreel::Error(savingErrorText);
}

// A name beside the target that no other writer of this process or another one uses.
QByteArray temporaryNameBeside(const QByteArray &target)
{
    // The process number separates processes and the atomic counter separates calls and threads
    // within one: a.bmp gives a.bmp.tmp-812-1, then a.bmp.tmp-812-2.
    static std::atomic<unsigned> counter {0};
    return target + ".tmp-" + QByteArray::number(getpid()) + "-" + QByteArray::number(++counter);
}

// write may accept fewer bytes than offered, so the loop advances by what was taken until nothing
// is left.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        // A signal arrived before any byte was written; the same bytes are offered again.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, otherwise the loop could spin without progress.
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Writes the whole file or nothing: the bytes go to a temporary file beside the target,
// which replaces the target only once it is complete. No forced flush to disk: a series
// of extracted frames would spend most of its time waiting for it.
void writeWholeFile(const QString &fileName, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(fileName);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryNameBeside(target);
        // O_EXCL refuses a name that already exists, so a file left by an earlier process with the
        // same number is not overwritten; the loop then tries the next name, up to 100 times. Any
        // other error ends the attempt at once.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            failSaving();
    }
    if (fd < 0)
        failSaving();
    // Both results are kept before either is tested, so the descriptor is closed even after a
    // failed write. close can itself report a write error that was delayed.
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    // The temporary file lies in the target's folder, so rename stays within one file system and
    // swaps the file in one step. On any failure the temporary file is removed and the old target
    // remains.
    if (!written || !closed || std::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        failSaving();
    }
}

QByteArray encodeBmp24(const QImage &picture)
{
    const QImage source = picture.convertToFormat(QImage::Format_BGR888);
    // Widened before the multiplication, which could overflow an int for a large picture.
    const qsizetype imageSize = qsizetype(dibStride(source.width(), 24)) * source.height();
    const qsizetype fileHeaderSize = 14;
    const qsizetype headerSize = fileHeaderSize + qsizetype(sizeof(BITMAPINFOHEADER));
    // The file size field has 32 bits, so a larger file cannot be described.
    if (headerSize + imageSize > 0xffffffffLL)
        failSaving();
    // Zero filling also sets the reserved header bytes 6 to 9, which are not written below.
    QByteArray bytes(headerSize + imageSize, '\0');
    auto *out = reinterpret_cast<std::uint8_t *>(bytes.data());
    // BITMAPFILEHEADER
    out[0] = 'B';
    out[1] = 'M';
    putLe32(out + 2, static_cast<std::uint32_t>(bytes.size())); // bfSize
    // The pixels start at 54: 14 bytes of file header plus 40 of BITMAPINFOHEADER.
    putLe32(out + 10, static_cast<std::uint32_t>(headerSize)); // bfOffBits
    GetFrameBits(source, 24, out + fileHeaderSize, out + headerSize);
    return bytes;
}

// ---- GIF through giflib ----

int appendToBytes(GifFileType *gif, const GifByteType *data, int length)
{
    // UserData is the pointer given to EGifOpen. giflib takes a returned count other than length
    // as a failed write.
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// giflib reports failures by return codes; the map object is always freed.
bool writeGif(const QImage &indexed, QByteArray *bytes)
{
    GifColorType colours[256];
    // giflib accepts only powers of two as map sizes, so the map has 256 entries and those beyond
    // the picture's table stay black.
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
    // After the first failure the remaining steps are skipped through this flag, while closing and
    // freeing still take place.
    bool done = gif != nullptr;
    done = done && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; done && y < indexed.height(); ++y)
        done = EGifPutLine(gif, const_cast<GifPixelType *>(indexed.constScanLine(y)),
                           indexed.width())
            == GIF_OK;
    // Closing writes the end of the GIF, so a failure here spoils the file as well.
    if (gif && EGifCloseFile(gif, &error) != GIF_OK)
        done = false;
    // EGifPutScreenDesc made its own copy of the map, so this one still has to be freed here.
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
    saveAsJpeg(picture, fileName, 90);
}

void saveAsJpeg(const QImage &picture, const QString &fileName, int quality)
{
    save(picture, fileName, [quality](const QImage &p) { return encodeJpeg(p, quality); });
}

void saveAsPng(const QImage &picture, const QString &fileName)
{
    save(picture, fileName, [](const QImage &p) {
        QByteArray bytes = encodePng(p);
        // An empty result means the encoder failed; stopping here keeps an empty file from
        // replacing the target.
        if (bytes.isEmpty())
            failSaving();
        return bytes;
    });
}

void saveBytes(const QByteArray &bytes, const QString &fileName)
{
    writeWholeFile(fileName, bytes);
}

void saveAsGif(const QImage &picture, const QString &fileName)
{
    save(picture, fileName, [](const QImage &p) {
        // libjpeg's quantiser is part of its decoder, so the picture has to become a JPEG first.
        // The Indexed8 rows hold one byte per pixel, the form writeGif passes to giflib.
        const QImage indexed = decodeJpegQuantized(encodeJpeg(p, 90), 236);
        QByteArray bytes;
        if (!writeGif(indexed, &bytes))
            failSaving();
        return bytes;
    });
}

} // namespace imaging
