/*
 * Capture times are read from EXIF blocks built in memory, then used to sort photos, and finally
 * read from whole picture files. The lower tests work on the bare TIFF structure that EXIF uses,
 * while the last one wraps the same block in JPEG and HEIF and also writes it out as a TIFF file.
 * Throughout, a missing or unreadable time is an empty optional and not an exception.
 */
#include "imaging/capture_time.h"
#include "imaging/jpeg_codec.h"
#include "tests/imaging/photo_files.h"
#include "tests/imaging/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>

using imaging::CaptureTime;
using imaging::captureTimeOfTiff;

namespace {

// Builds a block from the fields and parses it straight away, keeping an empty result empty so
// that a refused date can be told from time zero.
std::optional<std::int64_t> microsecondsOf(const CaptureFields &fields)
{
    const auto time = captureTimeOfTiff(exifTiff(fields));
    return time ? std::optional(time->microseconds) : std::nullopt;
}

constexpr std::int64_t second = 1'000'000;

} // namespace

TEST(CaptureTime, ReadsTheDateWithItsSubSecondAndOffset)
{
    // Rows are measured from this moment, so the table does not depend on where the microsecond
    // count starts. It has no offset, yet 12:00 at +02:00 must equal it: a date without an offset
    // counts as UTC.
    const std::int64_t base = *microsecondsOf({"2024:06:01 10:00:00", {}, {}});
    struct Row
    {
        const char *name;
        CaptureFields fields;
        std::optional<std::int64_t> sinceBase; // empty: no capture time
    };
    // Sub-second text is read as decimals, so "3" is 300000 microseconds and "05" is 50000; digits
    // past the sixth are cut, not rounded, so "1234567" gives 123456. The leap day lies 1 + 31 +
    // 30 + 31 = 93 days before 1 June.
    const Row rows[] = {
        {"whole second", {"2024:06:01 10:00:05", {}, {}}, 5 * second},
        {"sub-second digits are a fraction",
         {"2024:06:01 10:00:05", "3", {}},
         5 * second + 300'000},
        {"leading zero", {"2024:06:01 10:00:05", "05", {}}, 5 * second + 50'000},
        {"padded with spaces", {"2024:06:01 10:00:05", "25  ", {}}, 5 * second + 250'000},
        {"beyond microseconds", {"2024:06:01 10:00:05", "1234567", {}}, 5 * second + 123'456},
        {"east of UTC", {"2024:06:01 12:00:00", {}, "+02:00"}, 0},
        {"west of UTC", {"2024:06:01 05:30:00", {}, "-04:30"}, 0},
        {"big-endian block", {"2024:06:01 10:00:01", "5", {}, true}, second + 500'000},
        {"next day", {"2024:06:02 10:00:00", {}, {}}, 86400 * second},
        {"leap day", {"2024:02:29 10:00:00", {}, {}}, -93 * 86400 * second},
        // Broken fields beside a good date are left out; a broken date is no time at all.
        {"sub-second with letters", {"2024:06:01 10:00:05", "12a", {}}, 5 * second},
        {"offset that is not one", {"2024:06:01 10:00:05", {}, "CEST"}, 5 * second},
        {"not a date", {"yesterday at noon", {}, {}}, std::nullopt},
        {"unknown date", {"0000:00:00 00:00:00", {}, {}}, std::nullopt},
        {"month 13", {"2024:13:01 10:00:00", {}, {}}, std::nullopt},
        {"30 February", {"2023:02:30 10:00:00", {}, {}}, std::nullopt},
        {"date cut short", {"2024:06:01 10:00", {}, {}}, std::nullopt},
        {"no date", {{}, "5", "+01:00"}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto time = microsecondsOf(row.fields);
        // Comparing presence first lets the lines below dereference both values.
        ASSERT_EQ(time.has_value(), row.sinceBase.has_value());
        if (time) {
            EXPECT_EQ(*time - base, *row.sinceBase);
        }
    }
}

TEST(CaptureTime, CutOrMalformedBlocksGiveNoTime)
{
    const QByteArray good = exifTiff({"2024:06:01 10:00:05", "5", {}});
    // Shows that the uncut block has a time, so the failures expected below come from the damage
    // alone.
    ASSERT_TRUE(captureTimeOfTiff(good));
    // Tries each shorter length from empty up to one byte missing; even the loss of the last byte
    // must give no time rather than a partial one.
    for (qsizetype length = 0; length < good.size(); ++length)
        EXPECT_FALSE(captureTimeOfTiff(good.left(length))) << length;
    // Byte 18 follows from the layout: an 8-byte header, a 2-byte entry count, then 8 bytes of
    // tag, type and count before the first entry's value. Offset 8 is the first directory itself,
    // so a reader that kept following the pointer would never finish.
    QByteArray loop = good;
    // The EXIF pointer (little-endian, at byte 18) now points at the first directory, which
    // has no date.
    loop.replace(18, 4, QByteArray("\x08\0\0\0", 4));
    EXPECT_FALSE(captureTimeOfTiff(loop));
    EXPECT_FALSE(captureTimeOfTiff(QByteArray("not a tiff structure at all")));
}

TEST(CaptureTime, OrderPutsBurstsInSequenceAndPhotosWithoutTimeLast)
{
    // Arguments left null leave their field empty, as in a photo whose camera did not write it.
    auto at = [](const char *date, const char *subSec = nullptr, const char *offset = nullptr) {
        CaptureFields fields {date, {}, {}};
        if (subSec)
            fields.subSecTimeOriginal = subSec;
        if (offset)
            fields.offsetTimeOriginal = offset;
        return captureTimeOfTiff(exifTiff(fields));
    };
    // Names and times are matched by position. Names decide between equal times and among photos
    // without one, with numbers compared by value: tie2 comes before tie10, and img10, img9, img2
    // must come out reversed.
    const QStringList names {"img10.jpg", "img9.jpg", "burst_c.jpg", "burst_a.jpg", "burst_b.jpg",
                             "zone.jpg",  "tie2.jpg", "tie10.jpg",   "img2.jpg"};
    const std::vector<std::optional<CaptureTime>> times {
        std::nullopt,
        std::nullopt,
        at("2024:06:01 10:00:00", "9"),
        at("2024:06:01 10:00:00", "05"),
        at("2024:06:01 10:00:00", "3"),
        at("2024:06:01 11:30:00", nullptr, "+02:00"), // 09:30 UTC, before the burst
        at("2024:06:01 12:00:00"),
        at("2024:06:01 12:00:00"),
        std::nullopt,
    };
    QStringList sorted;
    // The order comes back as indices into the input lists, which are themselves left as they
    // were.
    for (const std::size_t k : imaging::captureOrder(times, names))
        sorted.append(names[qsizetype(k)]);
    EXPECT_EQ(sorted,
              (QStringList {"zone.jpg", "burst_a.jpg", "burst_b.jpg", "burst_c.jpg", "tie2.jpg",
                            "tie10.jpg", "img2.jpg", "img9.jpg", "img10.jpg"}));
}

TEST(CaptureTime, ReadFromJpegHeifAndTiffFilesByTheirContent)
{
    TempFolder folder;
    const QByteArray tiff = exifTiff({"2024:06:01 10:00:05", "25", "+01:00"});
    const auto expected = captureTimeOfTiff(tiff);
    ASSERT_TRUE(expected);
    const QImage picture = solidPicture(16, 12, QColor(Qt::gray).rgb());
    const QByteArray jpeg = jpegWithExif(imaging::encodeJpeg(picture, 90), tiff);
    struct Row
    {
        const char *name;
        QByteArray bytes;
        bool hasTime;
    };
    // The name must not matter: JPEG bytes called .heic still give their time, while a .jpg
    // holding only the text of a date gives none. The bare EXIF block passes as photo.tif because
    // it is a TIFF structure already.
    const Row rows[] = {
        {"photo.jpg", jpeg, true},
        {"jpeg named.heic", jpeg, true},
        {"photo.heic", encodeHeif({{picture, 1, tiff}}, HeifCodec::Hevc), true},
        {"photo.tif", tiff, true},
        {"no exif.jpg", imaging::encodeJpeg(picture, 90), false},
        {"no exif.heic", encodeHeif({{picture, 1, {}}}, HeifCodec::Hevc), false},
        {"cut.heic", encodeHeif({{picture, 1, tiff}}, HeifCodec::Hevc).left(100), false},
        {"text.jpg", "2024:06:01 10:00:05", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(folder.file(row.name), row.bytes);
        const auto time = imaging::pictureCaptureTime(folder.file(row.name));
        ASSERT_EQ(time.has_value(), row.hasTime);
        if (time) {
            // Compares with the time parsed from the bare block, so the container must hand over
            // the sub-second and the offset intact too.
            EXPECT_EQ(*time, *expected);
        }
    }
    // A file that does not exist gives no time; an exception here would fail the test.
    EXPECT_FALSE(imaging::pictureCaptureTime(folder.file("missing.jpg")));
}
