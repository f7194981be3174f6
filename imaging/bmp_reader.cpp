/*
 * Turns the bytes of a BMP file into a QImage and throws pictoreel::Error for input it cannot
 * decode. The header is read and checked first, and the decoders rely on the ranges established
 * there instead of testing them again. Run-length data is replayed command by command into a
 * growing index buffer, while other layouts are converted row by row from one block of pixels
 * checked in advance. Both paths share the palette reader, and both flip bottom-up rows so that
 * row 0 of the result is the top.
 */
#include "imaging/bmp_reader.h"

#include "imaging/dib_layout.h"
#include "imaging/error.h"
#include "imaging/picture_limit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace imaging {
namespace {

constexpr std::uint32_t biRgb = 0, biRle8 = 1, biRle4 = 2, biBitFields = 3, biAlphaBitFields = 6;

[[noreturn]] void fail(const char *reason)
{
    throw pictoreel::Error(reason);
}

[[noreturn]] void failCut()
{
    fail("the bitmap data is cut short");
}

// Little-endian fields read with bounds checks.
class Bytes
{
public:
    explicit Bytes(const QByteArray &data)
        : at(reinterpret_cast<const std::uint8_t *>(data.constData()))
        , size(data.size())
    { }

    // The offset is tested on its own, so fields wider than a byte are checked byte by byte
    // through this method.
    std::uint8_t u8(qint64 offset) const
    {
        if (offset < 0 || offset >= size)
            failCut();
        return at[offset];
    }
    std::uint32_t u16(qint64 offset) const { return u8(offset) | u8(offset + 1) << 8; }
    std::uint32_t u32(qint64 offset) const { return u16(offset) | u16(offset + 2) << 16; }
    std::int32_t i32(qint64 offset) const { return static_cast<std::int32_t>(u32(offset)); }
    // Checks a whole range once, so the caller may walk the returned pointer over `length` bytes
    // without further tests. The pointer refers to the caller's data, which must outlive it.
    const std::uint8_t *span(qint64 offset, qint64 length) const
    {
        if (offset < 0 || length < 0 || offset + length > size)
            failCut();
        return at + offset;
    }

    const std::uint8_t *at;
    qint64 size;
};

// Once readHeader has returned, width and height are positive, bits is one of the accepted depths
// and compression suits it.
struct Header
{
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = biRgb;
    qint64 paletteOffset = 0;
    int paletteEntrySize = 4;
    int paletteEntries = 0;
    // An alpha mask of 0 means the bitmap has no alpha channel.
    std::uint32_t masks[4] = {}; // red, green, blue, alpha
    qint64 pixelOffset = 0;
};

Header readHeader(const Bytes &in)
{
    // 26 is the 14-byte file header plus the smallest info header of 12 bytes. Fields of longer
    // headers lie beyond that and depend on the checked reads.
    if (in.size < 26 || in.at[0] != 'B' || in.at[1] != 'M')
        fail("not a bitmap file");
    Header h;
    h.pixelOffset = in.u32(10);
    const std::uint32_t headerSize = in.u32(14);
    std::int64_t height = 0;
    std::uint32_t coloursUsed = 0;
    if (headerSize == 12) { // BITMAPCOREHEADER
        h.width = static_cast<int>(in.u16(18));
        height = static_cast<std::int16_t>(in.u16(20));
        h.bits = static_cast<int>(in.u16(24));
        h.paletteEntrySize = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108
               || headerSize == 124) {
        h.width = in.i32(18);
        height = in.i32(22);
        h.bits = static_cast<int>(in.u16(28));
        h.compression = in.u32(30);
        coloursUsed = in.u32(46);
    } else {
        fail("unsupported bitmap header");
    }
    h.paletteOffset = 14 + headerSize;
    const bool bitFields = h.compression == biBitFields || h.compression == biAlphaBitFields;
    if (bitFields) {
        // Masks follow a 40-byte header and are part of the larger ones, at the same place.
        const int maskCount = h.compression == biAlphaBitFields || headerSize >= 56 ? 4 : 3;
        // 54 is the 14-byte file header plus 40.
        for (int i = 0; i < maskCount; ++i)
            h.masks[i] = in.u32(54 + 4 * i);
        // With a 40-byte header the masks stand between header and palette, pushing the palette
        // back by 12 or 16 bytes.
        if (headerSize == 40)
            h.paletteOffset += 4 * maskCount;
    } else if (h.bits == 16) {
        // Without masks in the file, 16-bit pixels are read as five bits per channel with the top
        // bit ignored.
        h.masks[0] = 0x7c00, h.masks[1] = 0x03e0, h.masks[2] = 0x001f;
    } else if (h.bits == 32) {
        // The alpha mask stays 0 here, so the fourth byte of each pixel is ignored and the picture
        // is opaque.
        h.masks[0] = 0xff0000, h.masks[1] = 0xff00, h.masks[2] = 0xff;
    }

    switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        fail("unsupported number of bits per pixel");
    }
    const bool compressionFits = h.compression == biRgb || (h.compression == biRle8 && h.bits == 8)
        || (h.compression == biRle4 && h.bits == 4)
        || (bitFields && (h.bits == 16 || h.bits == 32));
    if (!compressionFits)
        fail("unsupported bitmap compression");
    // INT32_MIN is refused because its negation below would not fit an int.
    if (h.width <= 0 || height == 0 || height == INT32_MIN)
        fail("invalid bitmap size");
    h.topDown = height < 0;
    h.height = static_cast<int>(height < 0 ? -height : height);
    if (h.topDown && (h.compression == biRle8 || h.compression == biRle4))
        fail("a compressed bitmap cannot be top-down");
    checkPictureSize("the bitmap", h.width, h.height);
    if (h.bits <= 8) {
        const int full = 1 << h.bits;
        // A count of 0, or one above what the depth can index, means the full table. The gap
        // before the pixels may then shorten it: with 8 bits, a palette at 54 and pixels at 118,
        // (118 - 54) / 4 leaves 16 entries.
        h.paletteEntries = coloursUsed == 0 || coloursUsed > std::uint32_t(full)
            ? full
            : static_cast<int>(coloursUsed);
        // Some writers store fewer entries than the header implies; the pixels start after
        // the table, whatever its length.
        if (h.pixelOffset > h.paletteOffset)
            h.paletteEntries = static_cast<int>(std::min<qint64>(
                h.paletteEntries, (h.pixelOffset - h.paletteOffset) / h.paletteEntrySize));
    }
    return h;
}

QList<QRgb> readPalette(const Bytes &in, const Header &h)
{
    const std::uint8_t *entry
        = in.span(h.paletteOffset, qint64(h.paletteEntries) * h.paletteEntrySize);
    // Indices past the file's table show black rather than reading beyond it.
    QList<QRgb> table(1 << h.bits, qRgb(0, 0, 0));
    // Entries are stored blue, green, red; stepping by the entry size skips the fourth byte where
    // there is one.
    for (int i = 0; i < h.paletteEntries; ++i, entry += h.paletteEntrySize)
        table[i] = qRgb(entry[2], entry[1], entry[0]);
    return table;
}

// The new picture's pixels are uninitialised, so each caller has to write every row.
QImage makePicture(const Header &h, QImage::Format format)
{
    QImage picture(h.width, h.height, format);
    if (picture.isNull())
        fail("not enough memory for the bitmap");
    return picture;
}

// Scales a masked channel to 0..255; a channel without a mask is 0.
struct Channel
{
    explicit Channel(std::uint32_t mask)
        : mask(mask)
        , shift(mask ? std::countr_zero(mask) : 0)
        , maximum(mask ? (std::uint64_t(mask) >> shift) : 0)
    { }
    int operator()(std::uint32_t pixel) const
    {
        if (!maximum)
            return 0;
        const std::uint64_t value = (pixel & mask) >> shift;
        // Adding half the maximum rounds to nearest: a 5-bit value of 16 gives (4080 + 15) / 31 =
        // 132. The 64-bit arithmetic leaves room for masks as wide as 32 bits.
        return static_cast<int>((value * 255 + maximum / 2) / maximum);
    }
    // Declaration order matters: maximum is initialised from shift.
    std::uint32_t mask;
    int shift;
    std::uint64_t maximum;
};

QImage decodeRows(const Bytes &in, const Header &h)
{
    const qint64 rowBytes = qint64(dibStride(h.width, h.bits));
    // The whole pixel block is checked before a picture is allocated, which is what lets the loops
    // below read rows unchecked.
    const std::uint8_t *pixels = in.span(h.pixelOffset, rowBytes * h.height);
    const auto fileRow
        = [&](int y) { return pixels + rowBytes * (h.topDown ? y : h.height - 1 - y); };

    if (h.bits == 1) {
        QImage picture = makePicture(h, QImage::Format_Mono);
        picture.setColorTable(readPalette(in, h));
        // Only the bytes holding pixels are copied, 2 for a width of 10, because the file's row
        // padding need not match QImage's.
        for (int y = 0; y < h.height; ++y)
            std::memcpy(picture.scanLine(y), fileRow(y), size_t(h.width + 7) / 8);
        return picture;
    }
    if (h.bits == 4 || h.bits == 8) {
        QImage picture = makePicture(h, QImage::Format_Indexed8);
        picture.setColorTable(readPalette(in, h));
        for (int y = 0; y < h.height; ++y) {
            std::uint8_t *out = picture.scanLine(y);
            const std::uint8_t *row = fileRow(y);
            if (h.bits == 8) {
                std::memcpy(out, row, size_t(h.width));
            } else {
                // The high half of a byte is the left pixel: 0x3A gives index 3, then 10.
                for (int x = 0; x < h.width; ++x)
                    out[x] = x % 2 ? row[x / 2] & 0x0f : row[x / 2] >> 4;
            }
        }
        return picture;
    }
    if (h.bits == 24) {
        // Format_BGR888 has the file's byte order, so rows are copied without swapping channels.
        QImage picture = makePicture(h, QImage::Format_BGR888);
        for (int y = 0; y < h.height; ++y)
            std::memcpy(picture.scanLine(y), fileRow(y), size_t(h.width) * 3);
        return picture;
    }
    const bool alpha = h.masks[3] != 0;
    QImage picture = makePicture(h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), opacity(h.masks[3]);
    for (int y = 0; y < h.height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const std::uint8_t *row = fileRow(y);
        for (int x = 0; x < h.width; ++x) {
            const std::uint32_t pixel = h.bits == 16 ? row[2 * x] | row[2 * x + 1] << 8
                                                     : row[4 * x] | row[4 * x + 1] << 8
                    | row[4 * x + 2] << 16 | std::uint32_t(row[4 * x + 3]) << 24;
            out[x] = qRgba(red(pixel), green(pixel), blue(pixel), alpha ? opacity(pixel) : 255);
        }
    }
    return picture;
}

// RLE4 and RLE8. The rows are kept from the bottom up and grow as the commands reach them, so
// a header that claims many rows takes memory only for the rows its data fills; the picture
// is made when the data has ended as it should. Pixels that the commands skip keep index 0.
QImage decodeRle(const Bytes &in, const Header &h)
{
    const bool four = h.compression == biRle4;
    const auto width = std::size_t(h.width);
    std::vector<std::uint8_t> rows;
    qint64 at = h.pixelOffset;
    qint64 x = 0;
    qint64 line = 0; // counted from the bottom
    // Pixels past the right edge are dropped while x still advances. Growing the buffer fills with
    // 0, which gives skipped pixels their index.
    const auto put = [&](std::uint8_t index) {
        if (x < h.width && line < h.height) {
            const std::size_t place = std::size_t(line) * width + std::size_t(x);
            if (place >= rows.size())
                rows.resize(std::size_t(line + 1) * width);
            rows[place] = index;
        }
        ++x;
    };
    // Ends at the end-of-bitmap command or once the top row is finished; running out of data
    // before either is an error.
    while (line < h.height) {
        if (at >= in.size)
            failCut();
        const int count = in.u8(at);
        const std::uint8_t value = in.u8(at + 1);
        at += 2;
        if (count > 0) {
            // In RLE4 a run alternates the two halves of its byte: count 5 with 0x3A gives 3, 10,
            // 3, 10, 3.
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 ? value & 0x0f : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++line;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // A move command: right by the first byte, up by the second.
            x += in.u8(at);
            line += in.u8(at + 1);
            at += 2;
        } else {
            const qint64 length = four ? (value + 1) / 2 : value;
            const std::uint8_t *data = in.span(at, length);
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 ? data[i / 2] & 0x0f : data[i / 2] >> 4) : data[i]);
            // Literal pixels are padded to an even number of bytes: 5 RLE4 pixels take 3 bytes,
            // and the position advances by 4.
            at += (length + 1) / 2 * 2;
        }
    }

    QImage picture = makePicture(h, QImage::Format_Indexed8);
    picture.setColorTable(readPalette(in, h));
    // The buffer only ever grows to whole rows, so this division is exact.
    const std::size_t filled = rows.size() / width;
    for (int y = 0; y < h.height; ++y) {
        const std::size_t fromBottom = std::size_t(h.height - 1 - y);
        if (fromBottom < filled)
            std::memcpy(picture.scanLine(y), rows.data() + fromBottom * width, width);
        else
            std::memset(picture.scanLine(y), 0, width);
    }
    return picture;
}

} // namespace

QImage decodeBmp(const QByteArray &data)
{
    const Bytes in(data);
    const Header h = readHeader(in);
    if (h.compression == biRle8 || h.compression == biRle4)
        return decodeRle(in, h);
    return decodeRows(in, h);
}

} // namespace imaging
