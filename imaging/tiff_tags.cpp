/*
 * Looks up one SHORT value in a TIFF structure without decoding the picture. The byte order mark
 * selects how Bytes assembles numbers, the header gives the offset of the first directory, and its
 * entries are scanned until the tag matches. Reads past the end come back empty, and that ends the
 * search.
 */
#include "imaging/tiff_tags.h"

#include <cstdint>
#include <cstring>

namespace imaging {
namespace {

class Bytes
{
public:
    Bytes(const char *data, qsizetype size, bool bigEndian)
        : data(data)
        , size(size)
        , bigEndian(bigEndian)
    { }

    std::optional<unsigned> u16(qsizetype at) const
    {
        // Compared with size - 2 so that a large offset cannot overflow in an addition; with size
        // 1 every offset is refused.
        if (at < 0 || at > size - 2)
            return std::nullopt;
        const unsigned a = std::uint8_t(data[at]), b = std::uint8_t(data[at + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    }
    std::optional<std::uint32_t> u32(qsizetype at) const
    {
        const auto a = u16(at), b = u16(at + 2);
        if (!a || !b)
            return std::nullopt;
        // The bytes 00 00 01 02 give 258 in a big-endian file, as do 02 01 00 00 in a
        // little-endian one.
        return bigEndian ? (std::uint32_t(*a) << 16 | *b) : (std::uint32_t(*b) << 16 | *a);
    }

private:
    const char *data;
    qsizetype size;
    bool bigEndian;
};

constexpr unsigned shortType = 3;

} // namespace

std::optional<unsigned> firstTiffShort(const char *data, qsizetype size, unsigned tag)
{
    if (size < 8)
        return std::nullopt;
    bool bigEndian;
    if (std::memcmp(data, "MM\0*", 4) == 0)
        bigEndian = true;
    else if (std::memcmp(data, "II*\0", 4) == 0)
        bigEndian = false;
    else
        return std::nullopt;
    const Bytes tiff(data, size, bigEndian);
    const auto directory = tiff.u32(4);
    const auto count = directory ? tiff.u16(qsizetype(*directory)) : std::nullopt;
    if (!count)
        return std::nullopt;
    for (unsigned i = 0; i < *count; ++i) {
        // A directory is a two-byte count followed by 12-byte entries: with the directory at 8,
        // entry 2 starts at 34.
        const qsizetype entry = qsizetype(*directory) + 2 + 12 * qsizetype(i);
        const auto entryTag = tiff.u16(entry), type = tiff.u16(entry + 2);
        const auto values = tiff.u32(entry + 4);
        if (!entryTag || !type || !values)
            return std::nullopt; // the directory is cut short
        if (*entryTag != tag)
            continue;
        if (*type != shortType || *values == 0)
            return std::nullopt;
        // Up to two SHORT values sit in the entry itself; more are stored elsewhere.
        if (*values <= 2)
            return tiff.u16(entry + 8);
        // The bit depths 8, 8, 8 of an RGB picture are three values, so the entry holds their
        // offset from the start of the structure.
        const auto offset = tiff.u32(entry + 8);
        return offset ? tiff.u16(qsizetype(*offset)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace imaging
