// "Create AVI" seen from the window: what the status bar says afterwards, what takes input
// while the run goes, and files that changed after they were added.
#include "app/preview_image.h"
#include "tests/app/window_driver.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>

namespace {

// Climbs from the object through its parents and stops at the first dialog. The object itself
// counts too, and a null pointer gives false.
bool insideADialog(QObject *object)
{
    for (; object; object = object->parent())
        if (qobject_cast<QDialog *>(object))
            return true;
    return false;
}

// Starts with three entries, the second of them green.jpg. Their counts are set by the tests that
// need particular ones.
class CreateAvi : public MainWindowTest
{
protected:
    void SetUp() override { addRedGreenBlue(); }

    QStringList videosInFolder() const
    {
        // The pattern goes on after the extension, so a leftover such as movie.avi with a further
        // suffix is listed as well. QDir matches without regard to case, which also finds names
        // ending in .AVI.
        return QDir(folder.path()).entryList({QStringLiteral("*.avi*")}, QDir::Files);
    }
};

TEST_F(CreateAvi, StatusBarSaysWhatWasWritten)
{
    // The counts add up to the frames, and a zero or negative count adds none. The first row gives
    // 2 + 0 + 3 = 5 frames, at 24 per second 0.21 s; the second 40 + 35 = 75 frames, at one per
    // second 1 min 15 s.
    const struct
    {
        int framesPerSecond;
        const char *counts[3];
        const char *said; // before the size
    } rows[] = {
        {24, {"2", "0", "3"}, "Wrote movie.avi: 5 frames, 0.21 s, "},
        {1, {"40", "-1", "35"}, "Wrote movie.avi: 75 frames, 1 min 15.00 s, "},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.said);
        form.proprietes_AVI.FramesPerSecond = row.framesPerSecond;
        for (int entry = 0; entry < 3; ++entry)
            setCount(entry, QLatin1String(row.counts[entry]));
        const QString chosen = folder.file(QStringLiteral("movie"));
        // Both rows write the same name. Removing the earlier file makes sure that the one found
        // below comes from this pass.
        QFile::remove(chosen + QStringLiteral(".avi"));
        expectCreateAvi(chosen);
        QTest::mouseClick(form.Btn_Create, Qt::LeftButton);
        EXPECT_TRUE(answers.answered());

        const QFileInfo written(chosen + QStringLiteral(".avi"));
        ASSERT_TRUE(written.exists());
        // The size at the end of the message is worked out from the file on disk, in SI units with
        // one decimal.
        EXPECT_EQ(
            form.RunStatus->text(),
            QLatin1String(row.said)
                + QLocale::c().formattedDataSize(written.size(), 1, QLocale::DataSizeSIFormat));
        EXPECT_EQ(form.RunStatus->toolTip(), QDir::toNativeSeparators(written.filePath()));
    }
}

TEST_F(CreateAvi, WhileTheRunGoesOnlyCancelTakesInput)
{
    // Leaves an old message in the status bar, so that the empty text seen during the run shows
    // that the run cleared it.
    form.RunStatus->setText(QStringLiteral("from before"));
    bool checked = false;
    // The save dialog comes up inside the run.
    const auto duringTheRun = [&] {
        // Tells the test afterwards that these checks did run.
        checked = true;
        EXPECT_TRUE(form.Btn_Cancel->isVisible());
        EXPECT_TRUE(form.Btn_Cancel->isEnabled());
        for (QWidget *area : std::initializer_list<QWidget *> {form.ToolBar1, form.ToolBar2,
                                                               form.ListBox1, form.menuBar()})
            EXPECT_FALSE(area->isEnabled()) << area->objectName().toStdString();
        EXPECT_EQ(form.ScrollBox1->contextMenuPolicy(), Qt::NoContextMenu);
        for (QAction *action : form.findChildren<QAction *>()) {
            // A dialog can be a child of the window and bring actions of its own, which have to
            // stay usable while it is open, so they are left out.
            if (!insideADialog(action)) {
                EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
            }
        }
        EXPECT_FALSE(form.acceptDrops());
        EXPECT_TRUE(form.RunStatus->text().isEmpty());
    };
    expectCreateAvi(folder.file(QStringLiteral("locked")),
                    QStringLiteral("Full Frames (Uncompressed)"), duringTheRun);
    QTest::mouseClick(form.Btn_Create, Qt::LeftButton);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("locked.avi"))));

    // Afterwards everything is as it was before.
    EXPECT_FALSE(form.Btn_Cancel->isVisible());
    for (QWidget *area : std::initializer_list<QWidget *> {form.ToolBar1, form.ListBox1,
                                                           form.Btn_Del, form.menuBar()})
        EXPECT_TRUE(area->isEnabled()) << area->objectName().toStdString();
    for (QAction *action : {form.CreateAVI1, form.Pictoreel1, form.Help1, form.RemoveImages1})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(form.acceptDrops());
    EXPECT_EQ(form.ScrollBox1->contextMenuPolicy(), Qt::CustomContextMenu);
    // The lock has not left the action enabled for good: with the list emptied it is disabled
    // again.
    form.New1->trigger();
    EXPECT_FALSE(form.CreateAVI1->isEnabled());
}

TEST_F(CreateAvi, FileChangedAfterAddingStopsTheRunNamingItAndWritesNothing)
{
    // Only the file goes; its entry stays in the list, so the loss comes to light when the run
    // reads the picture.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("green.jpg"))));
    expectCreateAvi(folder.file(QStringLiteral("movie")));
    const QString message = errorBoxDuring([&] { form.CreateAVI1->trigger(); });
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(folder.file("green.jpg"))))
        << message.toStdString();
    // The run had been given a name to write to, yet no video and no partial file may remain.
    EXPECT_EQ(videosInFolder(), QStringList());
    EXPECT_TRUE(form.RunStatus->text().isEmpty());
    EXPECT_EQ(form.ProgressBar1->value(), 0);

    // Shown, the entry says so in the status bar, and the rest of the list still works.
    selectEntries({1});
    EXPECT_TRUE(form.Image1->picture().isNull());
    EXPECT_TRUE(form.RunStatus->text().contains(QStringLiteral("green.jpg")))
        << form.RunStatus->text().toStdString();
    // The missing file affects its own entry only: the next one still shows its blue picture.
    selectEntries({2});
    EXPECT_EQ(middleColour(form.Image1->picture()), QColor(Qt::blue));
}

TEST_F(CreateAvi, CancelledRunLeavesNothingAndSaysSo)
{
    const struct
    {
        const char *name;
        void (*cancel)(TForm1 &);
        bool windowStays;
    } ways[] = {
        {"the Cancel button",
         [](TForm1 &form) { QTest::mouseClick(form.Btn_Cancel, Qt::LeftButton); }, true},
        // The window closes once the run has ended.
        {"closing the window", [](TForm1 &form) { form.close(); }, false},
    };
    // Long enough to be cancelled on the way: thousands of frames of 640 x 480.
    writePicture("large.bmp", {640, 480}, Qt::yellow);
    addThroughDialog({"large.bmp"});
    // Four entries of 999 frames each make 3996 frames, the three small pictures included.
    for (int entry = 0; entry < 4; ++entry)
        setCount(entry, QStringLiteral("999"));
    // Taken after the pictures are written and before the first run, so any file a cancelled run
    // leaves behind makes the later listing differ.
    const QStringList pictures = QDir(folder.path()).entryList(QDir::Files);
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // The Cancel button counts as visible only while its window is shown, and the handler
        // below depends on that.
        form.show();
        expectCreateAvi(folder.file(QStringLiteral("cancelled")), QStringLiteral("Motion JPEG"));
        bool cancelled = false;
        // Cancelled once the first frames are written, however fast the run goes: a timer
        // could fire only after the run had ended.
        const auto user
            = QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int written) {
                  // Cancels once per pass. A value of 0 is passed over, as it does not yet stand
                  // for a written frame.
                  if (!cancelled && written > 0 && form.Btn_Cancel->isVisible()) {
                      cancelled = true;
                      way.cancel(form);
                  }
              });
        QTest::mouseClick(form.Btn_Create, Qt::LeftButton);
        // The handler refers to variables of this pass, so it must be gone before they are.
        QObject::disconnect(user);
        EXPECT_TRUE(answers.answered());
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), pictures);
        EXPECT_EQ(form.RunStatus->text(),
                  QStringLiteral("The video was not written: the run was cancelled"));
        EXPECT_FALSE(form.Btn_Cancel->isVisible());
        EXPECT_EQ(form.ProgressBar1->value(), 0);
        EXPECT_TRUE(form.Btn_Create->isEnabled());
        EXPECT_EQ(form.isVisible(), way.windowStays);
    }
}

} // namespace

namespace {

TEST_F(CreateAvi, NameTypedWithItsExtensionGetsNoSecondOne)
{
    // An extension already typed is kept in the case it was typed in; only a name without one gets
    // .avi added.
    const struct
    {
        const char *typed;
        const char *written;
    } rows[] = {{"out.avi", "out.avi"}, {"OUT2.AVI", "OUT2.AVI"}, {"plain", "plain.avi"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        const QStringList before = videosInFolder();
        expectCreateAvi(folder.file(QLatin1String(row.typed)));
        QTest::mouseClick(form.Btn_Create, Qt::LeftButton);
        EXPECT_TRUE(answers.answered());
        // Files from earlier rows are still in the folder. Taking away the names seen before the
        // run leaves the new one: in the third pass out.avi and OUT2.AVI drop out and plain.avi
        // remains.
        QStringList written = videosInFolder();
        for (const QString &name : before)
            written.removeOne(name);
        EXPECT_EQ(written, QStringList {QLatin1String(row.written)});
    }
}

} // namespace
