/*
 * Checks the command that sorts the picture list by the time the photos were taken. The first case
 * writes files with known Exif times, adds them out of order through the dialog, opens the options
 * menu so that the command is enabled, and then triggers it. Names, repetition counts, pixels and
 * the selection must all have moved together. The second case checks that an empty list leaves the
 * command off.
 */
#include "imaging/jpeg_codec.h"
#include "tests/app/window_driver.h"
#include "tests/imaging/photo_files.h"
#include "tests/support/test_files.h"
#include "tests/support/test_pictures.h"

#include <QListWidget>
#include <QMenu>

namespace {

using SortByTimeTaken = MainWindowTest;

} // namespace

TEST_F(SortByTimeTaken, PutsTheListInTheOrderThePhotosWereTaken)
{
    auto jpeg = [&](const char *name, QColor colour, CaptureFields fields) {
        const QByteArray plain = imaging::encodeJpeg(solidPicture(24, 16, colour.rgb()), 90);
        writeFile(folder.file(name),
                  fields.dateTimeOriginal ? jpegWithExif(plain, exifTiff(fields)) : plain);
    };
    jpeg("evening.jpg", Qt::red, {"2024:06:01 20:00:00", {}, {}});
    // Two shots of the same second, told apart by the fraction: "25" is .25 and "5" is .5, so
    // burst1 sorts first although it is added last.
    jpeg("burst2.jpg", Qt::green, {"2024:06:01 09:00:00", "5", {}});
    jpeg("burst1.jpg", Qt::blue, {"2024:06:01 09:00:00", "25", {}});
    // 30 February does not exist, so this file must end up behind the dated ones.
    jpeg("bad date.jpg", Qt::yellow, {"2024:02:30 09:00:00", {}, {}});
    writePicture(QStringLiteral("scan.bmp"), {24, 16}, Qt::gray);
    // Two pictures of one file share its time and keep their own order.
    const QByteArray morning = exifTiff({"2024:06:01 07:00:00", {}, "+00:00"});
    writeFile(folder.file("morning.heic"),
              encodeHeif({{solidPicture(24, 16, qRgb(0, 255, 255)), 1, morning},
                          {solidPicture(24, 16, qRgb(255, 0, 255)), 1, {}}},
                         HeifCodec::Hevc));
    addThroughDialog(
        {"scan.bmp", "evening.jpg", "bad date.jpg", "burst2.jpg", "morning.heic", "burst1.jpg"});
    // Six files give seven entries, because morning.heic holds two pictures.
    ASSERT_EQ(entryNames().size(), 7);
    setCount(1, QStringLiteral("4")); // evening.jpg
    selectEntries({3}); // burst2.jpg

    form.Options1->popup(QPoint(0, 0)); // brings the menu up to date
    ASSERT_TRUE(form.SortByTimeTaken1->isEnabled());
    form.Options1->hide();
    form.SortByTimeTaken1->trigger();

    EXPECT_EQ(entryNames(),
              (QStringList {"morning.heic_0", "morning.heic_1", "burst1.jpg", "burst2.jpg",
                            "evening.jpg", "bad date.jpg", "scan.bmp"}));
    // The 4 set on evening.jpg has moved with it from entry 1 to entry 4.
    EXPECT_EQ(form.pictureList.RepetitionCounts(),
              (std::vector<std::int32_t> {1, 1, 1, 1, 4, 1, 1}));
    const QColor third = middleColour(form.pictureList.picture(2)); // blue, through JPEG
    EXPECT_GT(third.blue(), 220);
    EXPECT_LT(third.red() + third.green(), 60);
    EXPECT_EQ(form.ListBox1->currentRow(), 3); // the selected entry stays selected
}

TEST_F(SortByTimeTaken, OffOnAnEmptyList)
{
    form.Options1->popup(QPoint(0, 0));
    EXPECT_FALSE(form.SortByTimeTaken1->isEnabled());
    form.Options1->hide();
}
