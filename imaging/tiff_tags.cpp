/*
 * Reads single tag values out of a TIFF structure held in memory. The constructor settles the byte
 * order from the header, u16 and u32 decode numbers with bounds checks, find scans one directory
 * for a tag, and the typed getters check type and count before following an offset. A failed read
 * comes back as an empty optional. The bytes are borrowed, so they must outlive the object.
 */
#include "imaging/tiff_tags.h"

#include <cstring>

namespace imaging {
namespace {

constexpr unsigned asciiType = 2;
constexpr unsigned shortType = 3;
constexpr unsigned longType = 4;

} // namespace

TiffStructure::TiffStructure(const char *data, qsizetype size)
    : data(data)
    , size(size)
{
    // The header takes eight bytes: byte order mark, the number 42 and the offset of the first
    // directory.
    if (size < 8)
        return;
    if (std::memcmp(data, "MM\0*", 4) == 0)
        tiff = bigEndian = true;
    else if (std::memcmp(data, "II*\0", 4) == 0)
        tiff = true;
}

std::optional<unsigned> TiffStructure::u16(qsizetype at) const
{
    // Comparing with size - 2 avoids overflow in at + 2 and also refuses buffers shorter than two
    // bytes.
    if (at < 0 || at > size - 2)
        return std::nullopt;
    // Through uint8_t, because a signed char holding 0x80 or more would extend its sign into the
    // upper bits.
    const unsigned a = std::uint8_t(data[at]), b = std::uint8_t(data[at + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
}

std::optional<std::uint32_t> TiffStructure::u32(qsizetype at) const
{
    const auto a = u16(at), b = u16(at + 2);
    if (!a || !b)
        return std::nullopt;
    return bigEndian ? (std::uint32_t(*a) << 16 | *b) : (std::uint32_t(*b) << 16 | *a);
}

std::optional<std::uint32_t> TiffStructure::firstDirectory() const
{
    return tiff ? u32(4) : std::nullopt;
}

std::optional<TiffStructure::Entry> TiffStructure::find(std::uint32_t directory, unsigned tag) const
{
    const auto count = u16(qsizetype(directory));
    if (!tiff || !count)
        return std::nullopt;
    for (unsigned i = 0; i < *count; ++i) {
        // A two-byte count precedes entries of twelve bytes: in a directory at 8, entry 1 starts
        // at 8 + 2 + 12 = 22.
        const qsizetype entry = qsizetype(directory) + 2 + 12 * qsizetype(i);
        const auto entryTag = u16(entry), type = u16(entry + 2);
        const auto values = u32(entry + 4);
        if (!entryTag || !type || !values)
            return std::nullopt; // the directory is cut short
        // valueAt points at the last four of the twelve bytes; with duplicate tags the first entry
        // wins.
        if (*entryTag == tag)
            return Entry {*type, *values, entry + 8};
    }
    return std::nullopt;
}

std::optional<unsigned> TiffStructure::shortValue(std::uint32_t directory, unsigned tag) const
{
    const auto entry = find(directory, tag);
    if (!entry || entry->type != shortType || entry->count == 0)
        return std::nullopt;
    // Up to two SHORT values sit in the entry itself; more are stored elsewhere.
    if (entry->count <= 2)
        return u16(entry->valueAt);
    const auto offset = u32(entry->valueAt);
    return offset ? u16(qsizetype(*offset)) : std::nullopt;
}

std::optional<std::uint32_t> TiffStructure::longValue(std::uint32_t directory, unsigned tag) const
{
    const auto entry = find(directory, tag);
    if (!entry || entry->type != longType || entry->count != 1)
        return std::nullopt;
    return u32(entry->valueAt);
}

std::optional<QByteArray> TiffStructure::asciiValue(std::uint32_t directory, unsigned tag,
                                                    qsizetype maxLength) const
{
    const auto entry = find(directory, tag);
    if (!entry || entry->type != asciiType || entry->count == 0
        || qsizetype(entry->count) > maxLength)
        return std::nullopt;
    qsizetype at = entry->valueAt;
    // Up to four characters sit in the entry itself; longer text is at the offset stored there.
    if (entry->count > 4) {
        const auto offset = u32(entry->valueAt);
        if (!offset)
            return std::nullopt;
        at = qsizetype(*offset);
    }
    if (at < 0 || at > size - qsizetype(entry->count))
        return std::nullopt;
    const QByteArray text(data + at, qsizetype(entry->count));
    const qsizetype end = text.indexOf('\0');
    return end < 0 ? text : text.left(end);
}

std::optional<unsigned> firstTiffShort(const char *data, qsizetype size, unsigned tag)
{
    const TiffStructure tiff(data, size);
    const auto directory = tiff.firstDirectory();
    return directory ? tiff.shortValue(*directory, tag) : std::nullopt;
}

} // namespace imaging
