#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

namespace imaging {

// When a photo was taken, from its EXIF DateTimeOriginal, SubSecTimeOriginal and
// OffsetTimeOriginal: microseconds since 0001-01-01 00:00, in UTC when the offset is
// recorded, else in the camera's own local time.
struct CaptureTime
{
    std::int64_t microseconds = 0;
    auto operator<=>(const CaptureTime &) const = default;
};

// From a TIFF structure (an EXIF block, or a TIFF file). Empty when the date is missing or
// is not a date; a sub-second or offset field that is not one is left out.
std::optional<CaptureTime> captureTimeOfTiff(QByteArrayView tiff);

// From the photo file's own EXIF, chosen by its content: a JPEG's APP1 block, a HEIF file's
// block of its first picture, a TIFF file's EXIF directory. Empty for other kinds and for
// files that cannot be read; never the file's modification time.
std::optional<CaptureTime> pictureCaptureTime(const QString &path);

// The order of the items by capture time: those with one first, oldest first, then those
// without; equal times, and the items without one, in natural order of their names.
std::vector<std::size_t> captureOrder(const std::vector<std::optional<CaptureTime>> &times,
                                      const QStringList &names);

} // namespace imaging
