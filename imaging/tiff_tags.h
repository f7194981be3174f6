#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <optional>

namespace imaging {

// A TIFF structure (a TIFF file, or the EXIF block of a photo) read in place. Every read is
// checked against the size, and directories are looked up by the offsets a caller follows
// one at a time, so no chain of links is walked.
class TiffStructure
{
public:
    TiffStructure(const char *data, qsizetype size);

    // The offset of the first directory; empty when the header is not a TIFF one.
    std::optional<std::uint32_t> firstDirectory() const;
    // The first value of a SHORT tag in the directory at `directory`.
    std::optional<unsigned> shortValue(std::uint32_t directory, unsigned tag) const;
    // The value of a LONG tag with one value.
    std::optional<std::uint32_t> longValue(std::uint32_t directory, unsigned tag) const;
    // The text of an ASCII tag, up to its first NUL, when it has at most maxLength bytes.
    std::optional<QByteArray> asciiValue(std::uint32_t directory, unsigned tag,
                                         qsizetype maxLength) const;

private:
    struct Entry
    {
        unsigned type;
        std::uint32_t count;
        qsizetype valueAt; // the value itself, or the offset to it
    };
    std::optional<Entry> find(std::uint32_t directory, unsigned tag) const;
    std::optional<unsigned> u16(qsizetype at) const;
    std::optional<std::uint32_t> u32(qsizetype at) const;

    const char *data;
    qsizetype size;
    bool bigEndian = false;
    bool tiff = false;
};

// The first value of a SHORT tag in the first directory of a TIFF structure. Empty when the
// tag is missing, of another type, or when the structure is cut or points outside itself.
std::optional<unsigned> firstTiffShort(const char *data, qsizetype size, unsigned tag);

} // namespace imaging
