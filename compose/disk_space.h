#pragma once

#include <QString>
#include <cstdint>

namespace compose {

// Bytes of an output file whose frames are stored uncompressed: every frame and the sound with
// their chunk headers and index entries, and room for the headers.
std::uint64_t uncompressedOutputBytes(std::int64_t frameCount, std::uint64_t imageBytes,
                                      std::uint64_t soundBytes);

// Throws pictoreel::Error giving both figures when the file system that is to hold
// OutputFileName has less than `needed` bytes free. A file system that cannot be asked is
// left to fail while writing.
void checkFreeSpace(const QString &OutputFileName, std::uint64_t needed);

} // namespace compose
