/*
 * These tests drive the main window the way a user would, by clicks, keys, menu actions and drops,
 * and then compare what the list box shows with what pictureList and the AVI settings hold. A
 * dialog or error box is blocking, so its answer is registered before the click that brings it up,
 * and answered() confirms afterwards that it came. ListCommands starts from an empty window, while
 * FiveEntries first adds five pictures that can be told apart by width, colour and repetition
 * count. The names, pictures and counts have to stay in step through every command, which is why
 * most tests check more than one of them.
 */
#include "app/preview_image.h"
#include "dialogs/picture_file_dialog.h"
#include "tests/app/window_driver.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>

namespace {

using ListCommands = MainWindowTest;

TEST_F(ListCommands, WindowStartsEmptyWithItsControls)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pictoreel 3.0"));
    EXPECT_EQ(form.size(), QSize(905, 459));
    QStringList captions;
    // The captions are gathered in the order findChildren returns the buttons, so the comparison
    // after the loop fails on a changed order as well as on a changed caption.
    for (QPushButton *button : form.ToolBar1->findChildren<QPushButton *>()) {
        captions.append(button->text());
        // At least the designed size, wider when the caption needs it.
        EXPECT_GE(button->width(), 90);
        EXPECT_EQ(button->height(), 22);
    }
    EXPECT_EQ(captions,
              (QStringList {"Add Images", "Remove Images", "Up", "Down", "Properties", "FX",
                            "AVI Extractor", "Create AVI"}));
    // Three characters, sign included: what can be typed runs from -99 to 999.
    EXPECT_EQ(form.Edit4->maxLength(), 3);
    EXPECT_EQ(form.Image1->size(), QSize(169, 137));
    EXPECT_EQ(form.ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(form.ListBox1->width(), 150);
    EXPECT_EQ(form.ProgressBar1->height(), 21);
}

TEST_F(ListCommands, AddImagesDialogOffersThePictureTypes)
{
    // The handler runs while the dialog is open. It has to end by closing it, here with reject(),
    // or the click below would not return.
    answers.expect<dialogs::PictureFileDialog>([](dialogs::PictureFileDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Images"));
        EXPECT_EQ(dialog->nameFilters(),
                  (QStringList {"All (*.gif *.jpg *.jpeg *.bmp)", "CompuServe GIF Image (*.gif)",
                                "Fichier image JPEG (*.jpg)", "Fichier image JPEG (*.jpeg)",
                                "Bitmaps (*.bmp)", "Other pictures (*.png *.webp *.tif *.tiff)",
                                "HEIC and AVIF photos (*.heic *.heif *.avif)",
                                "All pictures (*.gif *.jpg *.jpeg *.bmp *.png *.webp *.tif *.tiff "
                                "*.heic *.heif *.avif)"}));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("picturePreview")), nullptr);
        dialog->reject();
    });
    QTest::mouseClick(form.Btn_Add, Qt::LeftButton);
    // Without this check a dialog that never opened would let the test pass, since the
    // expectations in the handler would not have run.
    EXPECT_TRUE(answers.answered());
}

TEST_F(ListCommands, AddingAGifGivesOneEntryPerFrame)
{
    // Each frame has one plain colour, so the colour in the middle of a picture is enough to tell
    // which frame an entry holds.
    writeAnimation("anim.gif", {40, 30}, {Qt::red, Qt::green, Qt::blue});
    addThroughDialog({"anim.gif"});
    // An ASSERT, because the loop below reads entries 0 to 2 and must not run on a shorter list.
    ASSERT_EQ(entryNames(), (QStringList {"anim.gif_0", "anim.gif_1", "anim.gif_2"}));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(middleColour(form.pictureList.picture(k)), colours[k]) << k;
        EXPECT_EQ(form.pictureList.count(k), 1);
    }
    EXPECT_TRUE(form.ListBox1->item(0)->isSelected());
    EXPECT_EQ(form.Image1->size(), QSize(40, 30));
    // The frame size of the video follows the preview after an add: 40 x 30 from the GIF.
    EXPECT_EQ(form.proprietes_AVI.AviWidth, 40);
    EXPECT_EQ(form.proprietes_AVI.AviHeight, 30);

    // Removing the middle frame leaves the other two as they were.
    selectEntries({1});
    QTest::mouseClick(form.Btn_Del, Qt::LeftButton);
    // The suffix is part of the name and is not counted anew: anim.gif_2 moves up to row 1 and
    // still shows the blue frame.
    ASSERT_EQ(entryNames(), (QStringList {"anim.gif_0", "anim.gif_2"}));
    EXPECT_EQ(middleColour(form.pictureList.picture(0)), QColor(Qt::red));
    EXPECT_EQ(middleColour(form.pictureList.picture(1)), QColor(Qt::blue));
}

TEST_F(ListCommands, AddingAgainAppendsAndMarksTheFirstEntry)
{
    // Three different sizes, so the preview size at the end tells which file was read last: 12 x
    // 12 can only be c.jpeg.
    writePicture("a.bmp", {20, 10}, Qt::red);
    writePicture("b.jpg", {30, 16}, Qt::white);
    writePicture("c.jpeg", {12, 12}, Qt::black);
    addThroughDialog({"a.bmp"});
    selectEntries({0});
    // Nothing is selected when the second add starts, so the selection found on entry 0 afterwards
    // comes from that add.
    form.ListBox1->clearSelection();
    addThroughDialog({"b.jpg", "c.jpeg"});
    EXPECT_EQ(entryNames(), (QStringList {"a.bmp", "b.jpg", "c.jpeg"}));
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {1, 1, 1}));
    EXPECT_TRUE(form.ListBox1->item(0)->isSelected());
    // The preview shows the last file read, and that is the next frame size.
    EXPECT_EQ(form.Image1->size(), QSize(12, 12));
    EXPECT_EQ(form.proprietes_AVI.AviWidth, 12);
}

TEST_F(ListCommands, CancellingAddStillTakesTheFrameSizeFromThePreview)
{
    answers.expectRejected<dialogs::PictureFileDialog>();
    QTest::mouseClick(form.Btn_Add, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    // 169 x 137 is the size of the preview in a window that has shown no picture yet. A cancelled
    // dialog therefore still reaches the step that copies the preview size into the settings.
    EXPECT_EQ(form.proprietes_AVI.AviWidth, 169);
    EXPECT_EQ(form.proprietes_AVI.AviHeight, 137);
    EXPECT_FALSE(form.Btn_Del->isEnabled());
}

TEST_F(ListCommands, UnreadablePictureStopsTheAddKeepingWhatWasRead)
{
    // The unreadable file stands between two good ones: good.bmp shows that earlier entries are
    // kept, later.bmp that reading does not go on past the error.
    writePicture("good.bmp", {8, 8}, Qt::red);
    QFile bad(folder.file("bad.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a bitmap at all");
    bad.close();
    writePicture("later.bmp", {8, 8}, Qt::blue);

    expectAddImages({"good.bmp", "bad.bmp", "later.bmp"});
    const QString message
        = errorBoxDuring([&] { QTest::mouseClick(form.Btn_Add, Qt::LeftButton); });
    EXPECT_TRUE(message.contains(QStringLiteral("bad.bmp"))) << message.toStdString();
    EXPECT_EQ(entryNames(), QStringList {"good.bmp"});
    // The end of the add did not run: the frame size is still the start value.
    EXPECT_EQ(form.proprietes_AVI.AviWidth, 0);
}

// A file whose header claims far more pixels than it holds, found by the fuzzer: the error
// box gives its size and the limit, and nothing is added.
TEST_F(ListCommands, PictureBeyondThePixelLimitIsRefusedInTheErrorBox)
{
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(PICTOREEL_SOURCE_DIR
                                   "/tests/imaging/fuzz-regressions/jpeg-arithmetic-bomb.jpg"),
                    folder.file("bomb.jpg")));
    expectAddImages({"bomb.jpg"});
    const QString message
        = errorBoxDuring([&] { QTest::mouseClick(form.Btn_Add, Qt::LeftButton); });
    // The header claims 10752 x 18761 = 201718272 pixels, which is above the limit of 178956970.
    EXPECT_TRUE(message.contains(QStringLiteral("bomb.jpg\": the JPEG picture of 10752x18761 "
                                                "pixels is too large: the limit is 178956970 "
                                                "pixels.")))
        << message.toStdString();
    EXPECT_TRUE(entryNames().isEmpty());
}

// Entry i is the file p<i>.bmp, 10 + i pixels wide, with the hue i * 60 and the count 10 + i.
// Entry 3, for example, is 13 wide and repeated 13 times, so a picture or count that ends up at
// the wrong row shows at once.
class FiveEntries : public MainWindowTest
{
protected:
    void SetUp() override
    {
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            names.append(QStringLiteral("p%1.bmp").arg(i));
            writePicture(names.last(), {10 + i, 10}, QColor::fromHsv(i * 60, 255, 255));
        }
        // The add comes before the counts because setCount addresses an entry by its row, which
        // must exist by then.
        addThroughDialog(names);
        for (int i = 0; i < 5; ++i)
            setCount(i, QString::number(10 + i));
    }
};

TEST_F(FiveEntries, RemovingEntriesOneAndThreeKeepsTheOthersWithTheirCounts)
{
    // Two entries that are not neighbours. Once row 1 is gone, p3 stands at row 2 and p4 at row 3,
    // so a removal that went on with the old row numbers would take p4 instead of p3.
    selectEntries({1, 3});
    QTest::mouseClick(form.Btn_Del, Qt::LeftButton);
    EXPECT_EQ(entryNames(), (QStringList {"p0.bmp", "p2.bmp", "p4.bmp"}));
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {10, 12, 14}));
    // The preview shows the entry before the last one removed: the old entry 0.
    EXPECT_EQ(form.Image1->picture().size(), QSize(10, 10));
}

TEST_F(FiveEntries, DeleteKeyAndMenuRemoveTheSelection)
{
    selectEntries({4});
    form.ListBox1->setFocus();
    // This key goes to the list box itself, while Ctrl+D further down is sent to the window, so
    // the two ways of removing are tried separately.
    QTest::keyClick(form.ListBox1, Qt::Key_Delete);
    EXPECT_EQ(form.pictureList.size(), 4);
    selectEntries({0, 1, 2, 3});
    QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(form.pictureList.size(), 0);
    // With the last entry gone the count field is blank, the preview holds no picture and there is
    // nothing to make a video from.
    EXPECT_EQ(form.Edit4->text(), QString());
    EXPECT_TRUE(form.Image1->picture().isNull());
    EXPECT_FALSE(form.Btn_Create->isEnabled());
}

TEST_F(FiveEntries, UpOnTheFirstAndDownOnTheLastChangeNothing)
{
    // Row 0 has no row above it and row 4 none below, so both clicks must leave names and counts
    // alone.
    selectEntries({0});
    QTest::mouseClick(form.Btn_Up, Qt::LeftButton);
    selectEntries({4});
    QTest::mouseClick(form.Btn_Down, Qt::LeftButton);
    EXPECT_EQ(entryNames(), (QStringList {"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp"}));
    EXPECT_EQ(form.pictureList.RepetitionCounts(),
              (std::vector<std::int32_t> {10, 11, 12, 13, 14}));
}

TEST_F(FiveEntries, UpAndDownMoveTheCurrentEntryWithItsCount)
{
    // Two entries are selected, but only the current one, row 3, moves: p3 changes places with p2
    // and p1 stays where it is.
    selectEntries({1, 3});
    QTest::mouseClick(form.Btn_Up, Qt::LeftButton);
    EXPECT_EQ(entryNames(), (QStringList {"p0.bmp", "p1.bmp", "p3.bmp", "p2.bmp", "p4.bmp"}));
    EXPECT_EQ(form.pictureList.RepetitionCounts(),
              (std::vector<std::int32_t> {10, 11, 13, 12, 14}));
    // The current row follows the moved entry to row 2. The two moves down rely on that: p3 goes
    // from 2 to 3 and then to 4, taking its count of 13 along.
    EXPECT_EQ(form.ListBox1->currentRow(), 2);
    form.MoveDown1->trigger();
    form.MoveDown1->trigger();
    EXPECT_EQ(entryNames(), (QStringList {"p0.bmp", "p1.bmp", "p2.bmp", "p4.bmp", "p3.bmp"}));
    EXPECT_EQ(form.pictureList.count(4), 13);
}

TEST_F(FiveEntries, SelectionShowsOnePictureOrNone)
{
    selectEntries({2});
    EXPECT_EQ(form.Image1->picture().size(), QSize(12, 10));
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("12"));
    // With two entries selected the preview is cleared, yet the count field shows 13, the count of
    // entry 3.
    selectEntries({2, 3});
    EXPECT_TRUE(form.Image1->picture().isNull());
    EXPECT_EQ(form.Image1->size(), QSize(12, 10)) << "a cleared preview keeps its size";
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("13"));
}

TEST_F(FiveEntries, CountsTakeSignedIntegersOnly)
{
    // A negative count is accepted and stored as it is.
    setCount(2, QStringLiteral("-3"));
    EXPECT_EQ(form.pictureList.count(2), -3);
    // Each of these texts brings up the error box, and the count set before, -3, stays in place.
    for (const char *text : {"x", "", "1.5"}) {
        EXPECT_EQ(errorBoxDuring([&] { setCount(2, QLatin1String(text)); }),
                  QStringLiteral("Text to Integer conversion error."))
            << text;
        EXPECT_EQ(form.pictureList.count(2), -3);
    }
}

TEST_F(FiveEntries, NewEmptiesTheListAndKeepsTheSettings)
{
    form.proprietes_AVI.FramesPerSecond = 12;
    form.proprietes_AVI.WaveFile = QStringLiteral("/music.wav");
    form.proprietes_AVI.PixelBits = 8;
    form.proprietes_AVI.StretchToFrame = false;
    // A copy and not a reference, so that the comparison at the end is with the values from before
    // New.
    const compose::ProprietesAvi before = form.proprietes_AVI;
    form.New1->trigger();
    EXPECT_TRUE(form.pictureList.isEmpty());
    EXPECT_TRUE(form.pictureList.RepetitionCounts().empty());
    EXPECT_EQ(form.ListBox1->count(), 0);
    EXPECT_TRUE(form.Image1->picture().isNull());
    EXPECT_EQ(form.Edit4->text(), QString());
    EXPECT_EQ(form.proprietes_AVI, before);
}

TEST_F(ListCommands, DroppedFilesAreAddedLikeChosenOnes)
{
    const QString path = writePicture("dropped.jpg", {24, 18}, Qt::yellow);
    // The drag and drop events only point to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The events are sent to the window, so the middle of the list box is converted to window
    // coordinates.
    const QPoint place = form.ListBox1->mapTo(&form, form.ListBox1->rect().center());
    QDragEnterEvent enter(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    // A drop belongs to a drag that was accepted on entering, so the test ends here if it was not.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    // Waits by running the event loop, for at most two seconds, so it does not matter whether the
    // files are added during the drop or shortly after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.pictureList.size() == 1; }, 2000));
    EXPECT_EQ(entryNames(), QStringList {"dropped.jpg"});
    EXPECT_EQ(form.proprietes_AVI.AviWidth, 24);
    EXPECT_TRUE(form.Btn_Fx->isEnabled());
}

TEST_F(ListCommands, FilesDroppedTogetherComeInNaturalOrder)
{
    QMimeData data;
    // Given as 10, 2, 1. Natural order compares the digits as numbers and gives 1, 2, 10, where
    // plain text order would put img10.jpg before img2.jpg.
    data.setUrls({QUrl::fromLocalFile(writePicture("img10.jpg", {8, 8}, Qt::red)),
                  QUrl::fromLocalFile(writePicture("img2.jpg", {8, 8}, Qt::blue)),
                  QUrl::fromLocalFile(writePicture("img1.jpg", {8, 8}, Qt::green))});
    const QPoint place = form.ListBox1->mapTo(&form, form.ListBox1->rect().center());
    QDragEnterEvent enter(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QDropEvent drop(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.pictureList.size() == 3; }, 2000));
    EXPECT_EQ(entryNames(), (QStringList {"img1.jpg", "img2.jpg", "img10.jpg"}));
}

} // namespace
