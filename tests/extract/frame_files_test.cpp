/*
 * Checks the writing of single pictures to disk: the name built for each one, the format and
 * quality of what is written, and what happens when the target exists or cannot be made. The
 * saving tests work in a TempFolder of their own and judge the result by reading it back through
 * Qt. A picture that cannot be saved must raise pictoreel::Error with the file's name in it and
 * leave no file behind.
 */
#include "extract/frame_files.h"
#include "extract_fixtures.h"
#include "imaging/error.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

#include "tests/vfw/media_tools.h"

#include <QDir>
#include <QImageReader>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(FrameFileName, ChosenNameUnderscorePlaceAndExtension)
{
    EXPECT_EQ(frameFileName("/clips/walk", 1, FrameFileFormat::Gif), "/clips/walk_1.gif");
    EXPECT_EQ(frameFileName("/clips/walk", 3, FrameFileFormat::Jpeg), "/clips/walk_3.jpg");
    EXPECT_EQ(frameFileName("/clips/walk", 12, FrameFileFormat::Bmp), "/clips/walk_12.bmp");
    // An extension the user typed stays part of the name.
    EXPECT_EQ(frameFileName("walk.png", 2, FrameFileFormat::Gif), "walk.png_2.gif");
}

struct SaverCase
{
    FrameFileFormat format;
    const char *readerFormat;
    double minimumPsnr; // 100 means identical
    // 1 << 24 is the number of colours 24 bits can hold, so it sets no limit; only the GIF row is
    // really bounded.
    int maximumColours;
};

TEST(SaveFrameFile, EachFormatReadsBackAsThePicture)
{
    const SaverCase cases[] = {
        {FrameFileFormat::Bmp, "bmp", 100, 1 << 24},
        {FrameFileFormat::Jpeg, "jpeg", 40, 1 << 24},
        {FrameFileFormat::Gif, "gif", 33, 236},
    };
    TempFolder folder;
    const QImage picture = gradientPicture(64, 48);
    for (const SaverCase &row : cases) {
        const QString fileName = frameFileName(folder.file("frame"), 1, row.format);
        saveFrameFile(picture, fileName, row.format);
        QImageReader reader(fileName);
        EXPECT_EQ(reader.format(), QByteArray(row.readerFormat)) << fileName.toStdString();
        const QImage back = reader.read();
        // Comparing pixels makes sense only between pictures of one size, so a mismatch ends the
        // test here.
        ASSERT_EQ(back.size(), picture.size()) << fileName.toStdString();
        EXPECT_GE(vfwtest::psnr(bgrBytes(back), bgrBytes(picture)), row.minimumPsnr)
            << fileName.toStdString();
        QSet<QRgb> colours;
        // RGB32 has no alpha, so two values in the set differ only by colour, and the palette
        // picture from the GIF is counted like the others.
        const QImage rgb = back.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                colours.insert(rgb.pixel(x, y));
        EXPECT_LE(colours.size(), row.maximumColours) << fileName.toStdString();
    }
}

TEST(SaveFrameFile, ExistingFileIsReplaced)
{
    TempFolder folder;
    const QString fileName = folder.file("frame_1.bmp");
    // The pixels of this first picture are never set; its size alone tells it from the second.
    saveFrameFile(QImage(8, 8, QImage::Format_RGB32), fileName, FrameFileFormat::Bmp);
    saveFrameFile(gradientPicture(64, 48), fileName, FrameFileFormat::Bmp);
    EXPECT_EQ(QImage(fileName).size(), QSize(64, 48));
}

TEST(SaveFrameFile, NameWhereNoFileCanBeMadeGivesCannotCreateFile)
{
    TempFolder folder;
    QDir(folder.path()).mkdir("taken_1.bmp");
    // The first name lies in a folder that does not exist; the second is already taken by a
    // folder, which must not be replaced.
    const QString cases[] = {folder.file("missing/frame_1.bmp"), folder.file("taken_1.bmp")};
    for (const QString &fileName : cases) {
        try {
            saveFrameFile(gradientPicture(64, 48), fileName, FrameFileFormat::Bmp);
            // Without this line a save that succeeds would skip the handler and the test would
            // pass unnoticed.
            ADD_FAILURE() << "wrote " << fileName.toStdString();
        } catch (const pictoreel::Error &error) {
            EXPECT_EQ(std::string(error.what()), "Cannot create file " + fileName.toStdString());
        }
    }
    // QDir::Files leaves folders out, so taken_1.bmp does not count, while a half-written file
    // would.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

} // namespace
