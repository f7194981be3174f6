/*
 * Turns a picture into a complete 8-bit RGB PNG in memory, by one of two routes chosen by the size
 * of its row data. The public function first gets three-byte rows and a flag saying whether blue
 * comes first. Smaller pictures are then filtered, deflated and wrapped in chunks by hand around
 * one libdeflate call, while larger ones go row by row through libpng, which appends its output to
 * the same kind of byte array. Both routes use filter type 0 and the same compression level, and
 * both return an empty array when their library fails.
 */
#include "imaging/png_codec.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace imaging {
namespace {

// The IDAT chunks hold this many bytes at most, well below PNG's limit of 2^31 - 1.
constexpr std::size_t largestChunk = std::size_t(1) << 20;
constexpr int compressionLevel = 6;

// 8-bit rows of the picture in red-green-blue order, as BGR888 or RGB888.
QImage rgbRows(const QImage &picture, bool &bgr)
{
    // Both 24-bit formats pass through without converting a pixel; the flag tells the encoders to
    // swap blue and red themselves.
    bgr = picture.format() == QImage::Format_BGR888;
    return bgr || picture.format() == QImage::Format_RGB888
        ? picture
        : picture.convertToFormat(QImage::Format_RGB888);
}

void appendBigEndian(QByteArray &bytes, std::uint32_t value)
{
    // Shifts make the result independent of the machine's byte order: 258 becomes 0, 0, 1, 2.
    const char word[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    bytes.append(word, 4);
}

// The length counts the data alone, while the checksum covers type and data. The start is kept as
// an offset, not a pointer, because appending may move the buffer.
void appendChunk(QByteArray &bytes, const char *type, const char *data, std::size_t size)
{
    appendBigEndian(bytes, std::uint32_t(size));
    const qsizetype start = bytes.size();
    bytes.append(type, 4);
    bytes.append(data, qsizetype(size));
    appendBigEndian(bytes,
                    std::uint32_t(libdeflate_crc32(0, bytes.constData() + start,
                                                   std::size_t(bytes.size() - start))));
}

struct CompressorFree
{
    void operator()(libdeflate_compressor *compressor) const
    {
        libdeflate_free_compressor(compressor);
    }
};

// Whole rows deflated at once: libdeflate makes smaller files than zlib at its level, in
// less than half the time.
QByteArray encodeWhole(const QImage &rows, bool bgr)
{
    const int width = rows.width();
    const int height = rows.height();
    // One filter byte comes before the pixels, so a width of 5 gives 16 bytes. Rows are copied
    // singly because QImage pads its scan lines, and padding must not enter the stream.
    const std::size_t rowBytes = 1 + 3 * std::size_t(width);
    std::vector<std::uint8_t> filtered(rowBytes * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::uint8_t *out = filtered.data() + rowBytes * std::size_t(y);
        *out++ = 0; // filter type: none
        const uchar *in = rows.constScanLine(y);
        if (!bgr) {
            std::memcpy(out, in, rowBytes - 1);
            continue;
        }
        for (const uchar *end = in + 3 * std::size_t(width); in < end; in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(compressionLevel));
    if (!compressor)
        return {};
    // The bound is the worst case for this input, so the output has room even when the pixels do
    // not compress.
    std::vector<std::uint8_t> deflated(
        libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
    const std::size_t size = libdeflate_zlib_compress(
        compressor.get(), filtered.data(), filtered.size(), deflated.data(), deflated.size());
    if (size == 0)
        return {};

    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    // Two 4-byte sizes and five more bytes make the 13 that IHDR needs; the count is passed
    // explicitly because those five contain zeros.
    QByteArray header;
    appendBigEndian(header, std::uint32_t(rows.width()));
    appendBigEndian(header, std::uint32_t(rows.height()));
    // Bit depth 8, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
    header.append("\x08\x02\x00\x00\x00", 5);
    appendChunk(bytes, "IHDR", header.constData(), std::size_t(header.size()));
    // One zlib stream continues across the chunks: 2.5 MiB becomes pieces of 1, 1 and 0.5 MiB.
    for (std::size_t at = 0; at < size; at += largestChunk)
        appendChunk(bytes, "IDAT", reinterpret_cast<const char *>(deflated.data() + at),
                    std::min(largestChunk, size - at));
    appendChunk(bytes, "IEND", nullptr, 0);
    return bytes;
}

// Called by libpng for each piece of output; the io pointer is the byte array given to
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushNothing(png_structp) { }

QByteArray encodeStreamed(const QImage &rows, bool bgr)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    QByteArray bytes;
    // Covers failure of either allocation; destroying a null write struct does nothing.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // An error in any later libpng call jumps back here with a nonzero result. Both pointers are
    // set before this point and stay unchanged until they are destroyed, so they are still valid
    // for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(rows.width()), png_uint_32(rows.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, compressionLevel);
    png_write_info(png, info);
    if (bgr)
        png_set_bgr(png);
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, rows.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace

QByteArray encodePng(const QImage &picture)
{
    return encodePng(picture, largestWholePngRows);
}

QByteArray encodePng(const QImage &picture, std::size_t wholeRowsLimit)
{
    if (picture.isNull())
        return {};
    bool bgr = false;
    const QImage rows = rgbRows(picture, bgr);
    const std::size_t rowBytes = 1 + 3 * std::size_t(rows.width());
    // The limit is inclusive and counts filter bytes: 1920x1080 needs 5761 x 1080 = 6221880 bytes,
    // well under the default.
    return rowBytes * std::size_t(rows.height()) <= wholeRowsLimit ? encodeWhole(rows, bgr)
                                                                   : encodeStreamed(rows, bgr);
}

} // namespace imaging
