#pragma once

#include <QtGlobal>
#include <optional>

namespace imaging {

// The first value of a SHORT tag in the first directory of a TIFF structure (a TIFF file, or
// the EXIF block of a JPEG). Empty when the tag is missing, of another type, or when the
// structure is cut or points outside itself. Every read is checked against `size`, and only
// the first directory is read, so a directory chain that loops is never followed.
std::optional<unsigned> firstTiffShort(const char *data, qsizetype size, unsigned tag);

} // namespace imaging
