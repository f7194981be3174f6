/*
 * Finds when a photo was taken from its EXIF data and sorts pictures by that moment.
 * pictureCaptureTime tells the file kind from the first bytes and hands a TIFF structure to
 * captureTimeOfTiff, which turns the date, sub-second and offset texts into one microsecond count
 * through the strict parsers before it. captureOrder works on the resulting times and names alone,
 * without touching files. A missing or malformed date gives an empty optional.
 */
#include "imaging/capture_time.h"

#include "imaging/error.h"
#include "imaging/exif_orientation.h"
#include "imaging/heif_reader.h"
#include "imaging/natural_order.h"
#include "imaging/tiff_tags.h"

#include <QFile>
#include <algorithm>
#include <numeric>

namespace imaging {
namespace {

constexpr unsigned exifDirectoryTag = 0x8769;
constexpr unsigned dateTimeOriginalTag = 0x9003;
constexpr unsigned offsetTimeOriginalTag = 0x9011;
constexpr unsigned subSecTimeOriginalTag = 0x9291;

// The EXIF block of a JPEG sits in its first markers; the rest of the file is not needed.
constexpr qint64 jpegHeadBytes = qint64(256) << 10;
// Caps what is loaded into memory for a TIFF or HEIF file at 1 GiB; EXIF data beyond that point is
// not seen.
constexpr qint64 maxMetadataFileBytes = qint64(1) << 30;

// Signs, spaces and a field running past the end give an empty result. Callers ask for at most 9
// digits, which keeps the int from overflowing.
std::optional<int> digits(const QByteArray &text, qsizetype at, qsizetype count)
{
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype k = at; k < at + count; ++k) {
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
        value = value * 10 + (text[k] - '0');
    }
    return value;
}

// Days from 0001-01-01 to the date, in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(int year, int month, int day)
{
    // Counting years from March puts the leap day last, so the month formula needs no leap test.
    // 0001-01-01 becomes year 0, day 306, which the final - 306 brings to 0.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return std::int64_t(era) * 146097 + dayOfEra - 306; // 0001-01-01 is day 0
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// "YYYY:MM:DD HH:MM:SS" in seconds since 0001-01-01 00:00.
std::optional<std::int64_t> secondsOf(const QByteArray &text)
{
    // The length is tested first, so the indexing after it stays inside the text.
    if (text.size() != 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':'
        || text[16] != ':')
        return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    // The month is checked before daysInMonth uses it as an index. Second 60, a leap second,
    // passes and counts as second 0 of the next minute.
    if (!year || !month || !day || !hour || !minute || !second || *year < 1 || *month < 1
        || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23
        || *minute > 59 || *second > 60)
        return std::nullopt;
    return daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

// "123" -> 0.123 s in microseconds; digits only, padding spaces allowed at the end.
std::optional<std::int64_t> fractionOf(QByteArray text)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 9 || !digits(text, 0, text.size()))
        return std::nullopt;
    // Cut or padded to six digits, the text reads directly as microseconds: "5" gives 500000 and
    // "1234567" gives 123456.
    return text.left(6).leftJustified(6, '0').toLongLong();
}

// "+HH:MM" or "-HH:MM" in seconds east of UTC.
std::optional<std::int64_t> offsetOf(const QByteArray &text)
{
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':')
        return std::nullopt;
    const auto hours = digits(text, 1, 2), minutes = digits(text, 4, 2);
    if (!hours || !minutes || *hours > 14 || *minutes > 59)
        return std::nullopt;
    // "+02:00" gives 7200 and "-05:30" gives -19800.
    return (text[0] == '-' ? -1 : 1) * (*hours * 3600 + *minutes * 60);
}

// A file that cannot be opened looks the same to the caller as an empty one.
QByteArray readHead(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(bytes);
}

} // namespace

std::optional<CaptureTime> captureTimeOfTiff(QByteArrayView bytes)
{
    const TiffStructure tiff(bytes.data(), bytes.size());
    const auto first = tiff.firstDirectory();
    const auto exif = first ? tiff.longValue(*first, exifDirectoryTag) : std::nullopt;
    if (!exif)
        return std::nullopt;
    const auto date = tiff.asciiValue(*exif, dateTimeOriginalTag, 64);
    const auto seconds = date ? secondsOf(*date) : std::nullopt;
    if (!seconds)
        return std::nullopt;
    std::int64_t microseconds = *seconds * 1'000'000;
    if (const auto subSec = tiff.asciiValue(*exif, subSecTimeOriginalTag, 64))
        microseconds += fractionOf(*subSec).value_or(0);
    // Local time minus the offset is UTC: 12:00 at +02:00 becomes 10:00. A malformed offset counts
    // as 0 and leaves local time.
    if (const auto offset = tiff.asciiValue(*exif, offsetTimeOriginalTag, 64))
        microseconds -= offsetOf(*offset).value_or(0) * 1'000'000;
    return CaptureTime {microseconds};
}

std::optional<CaptureTime> pictureCaptureTime(const QString &path)
{
    QByteArray data = readHead(path, jpegHeadBytes);
    if (data.startsWith("\xFF\xD8"))
        return captureTimeOfTiff(jpegExifTiff(data));
    const bool tiff = data.startsWith("II*\0") || data.startsWith("MM\0*");
    if (!tiff && !looksLikeHeif(data))
        return std::nullopt;
    // The EXIF of a TIFF or HEIF file may lie anywhere in it.
    data = readHead(path, maxMetadataFileBytes);
    if (tiff)
        return captureTimeOfTiff(data);
    try {
        const std::vector<QByteArray> blocks = heifExifBlocks(data);
        return blocks.empty() ? std::nullopt : captureTimeOfTiff(blocks.front());
    } catch (const pictoreel::Error &) {
        return std::nullopt; // the reader names the file when its turn comes
    }
}

std::vector<std::size_t> captureOrder(const std::vector<std::optional<CaptureTime>> &times,
                                      const QStringList &names)
{
    std::vector<std::size_t> order(times.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Indices are sorted, not the items, so names needs an entry for each time. Stability keeps
    // input order where the names tie too.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (times[a].has_value() != times[b].has_value())
            return times[a].has_value();
        // Both have a time or neither does by now, so testing one is enough.
        if (times[a] && *times[a] != *times[b])
            return *times[a] < *times[b];
        return naturalLess(names[qsizetype(a)], names[qsizetype(b)]);
    });
    return order;
}

} // namespace imaging
