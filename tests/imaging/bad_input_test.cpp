#include "imaging/error.h"
#include "imaging/jpeg_codec.h"
#include "imaging/picture_reader.h"
#include "tests/imaging/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include <QDir>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

// The largest single block taken from the C heap (QImage, giflib and libjpeg allocate there),
// so that a test can show that a size field alone never sizes a buffer.
namespace {

std::atomic<std::size_t> largestAllocation {0};

void noteAllocation(std::size_t size)
{
    std::size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) { }
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void *,
                                                                          std::size_t),
                                                         void (*onFree)(const volatile void *));
// Both hooks must be given for the sanitizer to take them.
static const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(
    [](const volatile void *, std::size_t size) { noteAllocation(size); },
    [](const volatile void *) {});
#else
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);

void *malloc(std::size_t size)
{
    noteAllocation(size);
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    noteAllocation(count * size);
    return __libc_calloc(count, size);
}

void *realloc(void *block, std::size_t size)
{
    noteAllocation(size);
    return __libc_realloc(block, size);
}
}
#endif

using imaging::readPictureFile;
using testing::HasSubstr;

namespace {

constexpr std::size_t smallAllocation = std::size_t(1) << 20;

struct Outcome
{
    int pictures = 0; // -1 when refused
    std::string error;
    std::size_t largest = 0;
};

// Reads a file as when it is added to the list: pictures, or an error naming the file.
Outcome readWatched(const QString &path)
{
    Outcome outcome;
    largestAllocation = 0;
    try {
        for (const imaging::NamedPicture &picture : readPictureFile(path)) {
            EXPECT_FALSE(picture.picture.isNull()) << picture.name.toStdString();
            ++outcome.pictures;
        }
    } catch (const pictoreel::Error &error) {
        outcome.pictures = -1;
        outcome.error = error.what();
        EXPECT_THAT(outcome.error, HasSubstr(QFileInfo(path).fileName().toStdString()));
    }
    outcome.largest = largestAllocation;
    return outcome;
}

// A GIF with a two-colour global table whose frames each hold the data of one pixel.
QByteArray gifWithSizes(int screenWidth, int screenHeight, std::vector<QSize> frames)
{
    const auto u16 = [](QByteArray &bytes, int value) {
        bytes.append(char(value & 0xff)).append(char(value >> 8));
    };
    QByteArray bytes("GIF89a");
    u16(bytes, screenWidth);
    u16(bytes, screenHeight);
    bytes.append("\x80\x00\x00", 3); // global table of 2 colours
    bytes.append("\x00\x00\x00\xff\xff\xff", 6);
    for (const QSize &frame : frames) {
        bytes.append(',');
        u16(bytes, 0);
        u16(bytes, 0);
        u16(bytes, frame.width());
        u16(bytes, frame.height());
        bytes.append('\0');
        bytes.append("\x02\x02\x44\x01\x00", 5); // clear, index 0, end
    }
    return bytes.append(';');
}

// A JPEG of 16 x 8 pixels whose frame header claims another size.
QByteArray jpegClaiming(int width, int height)
{
    QByteArray bytes = imaging::encodeJpeg(
        solidPicture(16, 8, QColor(Qt::gray).rgb(), QImage::Format_BGR888), 90);
    const qsizetype frame = bytes.indexOf("\xff\xc0");
    bytes[frame + 5] = char(height >> 8), bytes[frame + 6] = char(height);
    bytes[frame + 7] = char(width >> 8), bytes[frame + 8] = char(width);
    return bytes;
}

} // namespace

// A size field alone never sizes memory: the file is refused first, saying why.
TEST(ClaimedSizes, HugePicturesAreRefusedBeforeAnyMemoryIsTaken)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
        const char *error; // null: read
    };
    const std::vector<QSize> many(5, QSize(1, 1));
    const auto rleClaiming = [](int width, int height, QByteArray pixels) {
        BmpFixture rle;
        rle.width = width;
        rle.height = height;
        rle.bits = 8;
        rle.compression = 1; // RLE8
        rle.palette = {0x000000, 0xffffff};
        rle.pixels = std::move(pixels);
        return buildBmp(rle);
    };
    const QByteArray endOfPicture("\x00\x01", 2);
    // A run on each of 100 rows, then nothing more: the data ends before the picture does.
    QByteArray hundredRows;
    for (int row = 0; row < 100; ++row)
        hundredRows.append("\xff\x01\x00\x00", 4);
    const Row rows[] = {
        {"small.gif", gifWithSizes(16, 16, {{1, 1}, {1, 1}}), nullptr},
        {"screen.gif", gifWithSizes(65535, 65535, {{1, 1}}),
         "the GIF screen of 65535x65535 pixels is too large"},
        {"frame.gif", gifWithSizes(16, 16, {{65535, 65535}}),
         "a GIF frame of 65535x65535 pixels is too large"},
        // Below giflib's own limit, which would have allocated 1.6 GB for it.
        {"large-frame.gif", gifWithSizes(16, 16, {{40000, 40000}}),
         "a GIF frame of 40000x40000 pixels is too large"},
        {"many-frames.gif", gifWithSizes(8192, 8192, many),
         "the GIF file's frames need more than 1 GiB of memory"},
        {"large.jpg", jpegClaiming(65500, 65500),
         "the JPEG picture of 65500x65500 pixels is too large"},
        // Within the size limit, but far too short for the blocks of such a picture.
        {"cut.jpg", jpegClaiming(13000, 13000), "the JPEG data is cut short"},
        {"rle.bmp", rleClaiming(65535, 65535, endOfPicture),
         "the bitmap of 65535x65535 pixels is too large: the limit is 178956970 pixels"},
        {"over-limit.bmp", rleClaiming(1, 178956971, endOfPicture),
         "the bitmap of 1x178956971 pixels is too large"},
        // Within the limit: rows are only made as the data reaches them.
        {"at-limit.bmp", rleClaiming(1, 178956970, hundredRows), "the bitmap data is cut short"},
        {"wide-rle.bmp", rleClaiming(4000, 40000, hundredRows), "the bitmap data is cut short"},
    };
    TempFolder folder;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder.file(QString::fromLatin1(row.name));
        writeFile(path, row.bytes);
        const Outcome outcome = readWatched(path);
        if (row.error) {
            EXPECT_EQ(outcome.pictures, -1);
            EXPECT_THAT(outcome.error, HasSubstr(row.error));
        } else {
            EXPECT_EQ(outcome.pictures, 2) << outcome.error;
            EXPECT_GE(outcome.largest, 16u * 16 * 4) << "the watcher sees the canvas";
        }
        EXPECT_LT(outcome.largest, smallAllocation);
    }
}

// Inputs that once broke a picture reader under the fuzzer: each gives its pictures or an
// error, and none makes a huge allocation.
TEST(PictureRegressions, FuzzerFindingsGivePicturesOrAnError)
{
    const QDir folder(QStringLiteral(PICTOREEL_SOURCE_DIR "/tests/imaging/fuzz-regressions"));
    const QFileInfoList inputs = folder.entryInfoList(QDir::Files);
    ASSERT_FALSE(inputs.isEmpty());
    for (const QFileInfo &input : inputs) {
        SCOPED_TRACE(input.fileName().toStdString());
        const Outcome outcome = readWatched(input.filePath());
        EXPECT_LT(outcome.largest, std::size_t(64) << 20);
    }
}
