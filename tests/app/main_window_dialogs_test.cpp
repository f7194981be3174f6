/*
 * Opens the main window's dialogs through its buttons, menu entries and a shortcut, and checks
 * what they leave in the picture list, the film's properties and the folder. A dialog runs inside
 * the call that opens it, so a test first queues its answers in the order the dialogs will appear,
 * then starts the action, and reads the results once that returns. The image export is also run as
 * a table of cases over the same fixture.
 */
#include "app/preview_image.h"
#include "dialogs/about_box.h"
#include "dialogs/compression_dialog.h"
#include "dialogs/form6.h"
#include "dialogs/frm_prop.h"
#include "dialogs/media_compression_dialog.h"
#include "dialogs/picture_file_dialog.h"
#include "extract/ok_bottom_dlg.h"
#include "fx/effects_dialog.h"
#include "fx/fx_changed.h"
#include "tests/app/window_driver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

class WindowDialogs : public MainWindowTest
{
protected:
    // Rows 0, 1 and 2 are red.bmp (32 x 24), green.jpg and blue.bmp (40 x 30), each with a count
    // of 1. The preview is left on blue, the last one added.
    void SetUp() override { addRedGreenBlue(); }

    // Expects "Save Image as", answered with a name and a file type (counted from 1).
    void expectSaveImageAs(const QString &path, int fileType)
    {
        // Path and type are captured by value because the answer runs only after this function has
        // returned.
        answers.expect<dialogs::PictureFileDialog>([path, fileType](auto *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Image as"));
            dialog->setFilterIndex(fileType);
            acceptFiles(dialog, {path});
        });
    }
    // For exports that end without another box. A test expecting an error queues the save dialog
    // with expectSaveImageAs and triggers the action itself.
    void saveImageAs(const QString &path, int fileType)
    {
        expectSaveImageAs(path, fileType);
        form.SaveImageAs1->trigger();
        EXPECT_TRUE(answers.answered());
    }
};

// Cancel drops what was typed, yet two things still change: the counts 1, 9, 1 become 4, 4, 4
// because AllSame is on, and the frame size becomes that of the preview.
TEST_F(WindowDialogs, PropertiesCancelledWithAllSameGiveEveryCountTheCommonOne)
{
    setCount(1, QStringLiteral("9"));
    form.proprietes_AVI.AllSame = true;
    form.proprietes_AVI.SameCount = 4;
    const compose::ProprietesAvi before = form.proprietes_AVI;
    // With one entry selected the preview shows it, so the dialog offers red's 32 x 24 instead of
    // blue's 40 x 30.
    selectEntries({0});
    answers.expect<TFrm_Prop>([](TFrm_Prop *dialog) {
        // The frame size offered is the preview's.
        EXPECT_EQ(dialog->Wid->text(), QStringLiteral("32"));
        EXPECT_EQ(dialog->Heig->text(), QStringLiteral("24"));
        EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("4"));
        dialog->FPs->setText(QStringLiteral("50"));
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form.Btn_Prop, Qt::LeftButton);
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {4, 4, 4}));
    // Comparing the whole structure also proves that the 50 typed as the frame rate was not taken
    // over.
    compose::ProprietesAvi expected = before;
    expected.AviWidth = 32;
    expected.AviHeight = 24;
    EXPECT_EQ(form.proprietes_AVI, expected);
}

// One bad field does not undo the others: the rate of 30 and the stretch box are kept. The height
// of 100 typed beside the bad width is not taken, so both sizes stay as the dialog's opening set
// them, 40 x 30.
TEST_F(WindowDialogs, PropertiesWithLettersReportInTheErrorBoxAndKeepTheRest)
{
    QString message;
    answers.expect<TFrm_Prop>([](TFrm_Prop *dialog) {
        dialog->FPs->setText(QStringLiteral("30"));
        dialog->Wid->setText(QStringLiteral("wide"));
        dialog->Heig->setText(QStringLiteral("100"));
        dialog->Stret->click();
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    // Queued second, since this box comes only after OK has been pressed in the dialog.
    expectErrorBox(&message);
    form.Properties1->trigger();
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(message, QStringLiteral("'wide' is not a valid integer value."));
    EXPECT_EQ(form.proprietes_AVI.FramesPerSecond, 30);
    EXPECT_EQ(form.proprietes_AVI.AviWidth, 40) << "the preview's width, set as the dialog opened";
    EXPECT_EQ(form.proprietes_AVI.AviHeight, 30);
    EXPECT_TRUE(form.proprietes_AVI.StretchToFrame);
}

struct ExportCase
{
    int fileType;
    const char *chosenName;
    // Empty when the export must write no file; the format is then not looked at.
    const char *writtenName;
    // The name QImageReader gives the format, so "jpeg" for a .jpg file.
    const char *format;
};

// GoogleTest accepts only letters, digits and underscores in a case name, so dots are replaced:
// type 3 with "photo.gif" becomes Bmp_photo_gif. File types count from 1 and the array from 0; a
// further type needs its own entry here, or the index runs past the end.
std::string exportCaseName(const testing::TestParamInfo<ExportCase> &info)
{
    const char *const names[] = {"Gif", "Jpeg", "Bmp", "Tout", "Png"};
    QString name = QLatin1String(names[info.param.fileType - 1]) + u'_'
        + QLatin1String(info.param.chosenName);
    name.replace(u'.', u'_');
    return name.toStdString();
}

// WindowDialogs is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class PictureExport : public WindowDialogs, public testing::WithParamInterface<ExportCase>
{
};

TEST_P(PictureExport, WritesTheChosenNameWithUnderscoreAndExtension)
{
    const ExportCase &row = GetParam();
    selectEntries({0});
    // The folder already holds the fixture's pictures; taking their names out afterwards leaves
    // just what the export created. A file that was merely overwritten would not show up.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files);
    saveImageAs(folder.file(QLatin1String(row.chosenName)), row.fileType);
    QStringList written = QDir(folder.path()).entryList(QDir::Files);
    for (const QString &name : before)
        written.removeOne(name);
    if (!*row.writtenName) {
        EXPECT_TRUE(written.isEmpty()) << written.join(u',').toStdString();
        return;
    }
    EXPECT_EQ(written, QStringList {QLatin1String(row.writtenName)});
    QImageReader reader(folder.file(QLatin1String(row.writtenName)));
    EXPECT_EQ(reader.format(), QByteArray(row.format));
    const QImage picture = reader.read();
    EXPECT_EQ(picture.size(), QSize(32, 24));
    const QColor middle = middleColour(picture);
    // Limits instead of pure red, because JPEG changes colours slightly.
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green() + middle.blue(), 60);
}

// The chosen name gets "_" and the type's extension unless it already ends in that extension, in
// upper or lower case. So "photo" as type 2 gives photo_.jpg, and OUT.GIF stays as it is. Another
// extension does not count: "photo.gif" saved as a bitmap gives photo.gif_.bmp, and .jpeg is not
// taken for .jpg. Type 4 writes nothing.
INSTANTIATE_TEST_SUITE_P(Types, PictureExport,
                         testing::Values(ExportCase {1, "a", "a_.gif", "gif"},
                                         ExportCase {2, "photo", "photo_.jpg", "jpeg"},
                                         ExportCase {3, "photo.gif", "photo.gif_.bmp", "bmp"},
                                         ExportCase {4, "all", "", ""},
                                         // A name with the extension already gets no "_".
                                         ExportCase {2, "saved.jpg", "saved.jpg", "jpeg"},
                                         ExportCase {1, "OUT.GIF", "OUT.GIF", "gif"},
                                         ExportCase {3, "a.b.bmp", "a.b.bmp", "bmp"},
                                         ExportCase {2, "x.jpeg", "x.jpeg_.jpg", "jpeg"},
                                         ExportCase {5, "lossless", "lossless_.png", "png"},
                                         ExportCase {5, "shot.PNG", "shot.PNG", "png"}),
                         exportCaseName);

TEST_F(WindowDialogs, ExportedBitmapsHave24BitsAndTheDialogRemembersItsChoice)
{
    // One bit per pixel, so the 24 bits found in the file can only come from a conversion during
    // the export.
    QImage mono(16, 8, QImage::Format_Mono);
    mono.fill(1);
    form.appendEntry(QStringLiteral("mono"), mono);
    selectEntries({3});
    saveImageAs(folder.file(QStringLiteral("mono")), 3);
    QFile written(folder.file(QStringLiteral("mono_.bmp")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file header takes 14 bytes and biBitCount stands 14 bytes into the info header, hence
    // offset 28. It is a little-endian 16-bit value, so 24 is all in its low byte.
    EXPECT_EQ(written.read(30).at(28), 24) << "biBitCount";

    QString offeredFilter, offeredName;
    answers.expect<dialogs::PictureFileDialog>([&](dialogs::PictureFileDialog *dialog) {
        offeredFilter = dialog->selectedNameFilter();
        offeredName = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    // The first choice was made through SaveImageAs1, so this also shows that both menu entries
    // share what is remembered.
    form.SaveImageAs2->trigger();
    EXPECT_EQ(offeredFilter, QStringLiteral("Bitmaps (*.bmp)"));
    EXPECT_EQ(QFileInfo(offeredName).fileName(), QStringLiteral("mono"));
}

// With two entries selected the preview is empty, so the picture has to come from the list. The
// current entry is row 2, blue, which the 40 x 30 size confirms.
TEST_F(WindowDialogs, ExportWithSeveralSelectedSavesTheCurrentEntry)
{
    selectEntries({0, 2});
    ASSERT_TRUE(form.Image1->picture().isNull());
    saveImageAs(folder.file(QStringLiteral("current")), 3);
    EXPECT_EQ(QImage(folder.file(QStringLiteral("current_.bmp"))).size(), QSize(40, 30));
}

TEST_F(WindowDialogs, ExportIntoAFolderThatCannotBeMadeReportsTheSavingError)
{
    // A plain file where the folder should be: no one can write below it, not even root.
    QFile notAFolder(folder.file(QStringLiteral("notafolder")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    selectEntries({0});
    expectSaveImageAs(folder.file(QStringLiteral("notafolder/picture")), 2);
    const QString message = errorBoxDuring([&] { form.SaveImageAs1->trigger(); });
    EXPECT_EQ(message, QStringLiteral("An error occured during the saving process."));
}

// Has ffprobe decode the video stream, so the result is the number of frames really readable and
// not a figure from a header. The fields arrive as width, height, frames, not in the order
// requested: a five-frame film gives "40,30,5". It fits only 40 x 30 films, and output without a
// frame count returns 0.
int countFrames(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=nb_read_frames,width,height", "-of", "csv=p=0", path});
    probe.waitForFinished(30000);
    const QStringList fields
        = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(u',');
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(fields.value(0), QStringLiteral("40"));
    EXPECT_EQ(fields.value(1), QStringLiteral("30"));
    return fields.value(2).toInt();
}

// Counts 2, 0 and 3 make 5 frames: a picture with count 0 stays in the list but is left out of the
// film.
TEST_F(WindowDialogs, CreateAviWritesTheFramesOfTheCounts)
{
    setCount(0, QStringLiteral("2"));
    setCount(1, QStringLiteral("0"));
    setCount(2, QStringLiteral("3"));
    const QString chosen = folder.file(QStringLiteral("movie"));
    answers
        .expect<QFileDialog>([&](QFileDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save AVI File"));
            EXPECT_EQ(dialog->nameFilters(),
                      (QStringList {"AVI Files (*.avi)", "MP4 video (*.mp4)",
                                    "Matroska video (*.mkv)", "WebM video (*.webm)"}));
            EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("AVI Files (*.avi)"));
            acceptFiles(dialog, {chosen});
        })
        .expect<CompressionDialog>([](CompressionDialog *compression) {
            EXPECT_EQ(compression->Compressors->currentText(),
                      QStringLiteral("Full Frames (Uncompressed)"));
            QTest::mouseClick(compression->OKBtn, Qt::LeftButton);
        });
    QTest::mouseClick(form.Btn_Create, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    ASSERT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".avi")));
    EXPECT_EQ(countFrames(chosen + QStringLiteral(".avi")), 5);
    // The bar is back at 0 once the film is finished, not left at its end.
    EXPECT_EQ(form.ProgressBar1->value(), 0);
}

// Another file type in the save dialog writes that container, with its own extension; the
// compression dialog then offers what the container holds.
TEST_F(WindowDialogs, CreateAviWithTheMp4TypeWritesAnMp4File)
{
    const QString chosen = folder.file(QStringLiteral("phone"));
    answers
        .expect<QFileDialog>([&](QFileDialog *dialog) {
            dialog->selectNameFilter(QStringLiteral("MP4 video (*.mp4)"));
            acceptFiles(dialog, {chosen});
        })
        .expect<MediaCompressionDialog>([](MediaCompressionDialog *compression) {
            EXPECT_EQ(compression->Compressors->currentText(), QStringLiteral("H.264 (x264)"));
            // findText returns -1 for an absent entry, so VP9 is not on offer for this container.
            EXPECT_EQ(compression->Compressors->findText(QStringLiteral("VP9")), -1);
            QTest::mouseClick(compression->OKBtn, Qt::LeftButton);
        });
    QTest::mouseClick(form.Btn_Create, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    QFile written(chosen + QStringLiteral(".mp4"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // An MP4 file opens with a box: four bytes of length, then its type. Skipping the length
    // leaves "ftyp", which shows that the contents, and not just the extension, are MP4.
    EXPECT_EQ(written.read(8).mid(4), QByteArray("ftyp"));
    EXPECT_FALSE(QFileInfo::exists(chosen + QStringLiteral(".avi")));
}

TEST_F(WindowDialogs, CreateAviWithoutFramesReportsIt)
{
    // Negative counts add no frames, so the film would be empty although the list still has three
    // pictures; the message is the one for an empty list.
    for (int entry = 0; entry < 3; ++entry)
        setCount(entry, QStringLiteral("-1"));
    expectCreateAvi(folder.file(QStringLiteral("empty")), QString());
    const QString message = errorBoxDuring([&] { form.CreateAVI1->trigger(); });
    EXPECT_EQ(message, QStringLiteral("No bitmaps on the Bitmaps list."));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("empty.avi"))));
}

TEST_F(WindowDialogs, CreateAviWithAMissingSoundFileReportsItAndWritesNothing)
{
    form.proprietes_AVI.WaveFile = folder.file(QStringLiteral("missing.wav"));
    expectCreateAvi(folder.file(QStringLiteral("silent")));
    const QString message = errorBoxDuring([&] { form.CreateAVI2->trigger(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("A disk error occurred while opening")))
        << message.toStdString();
    // The failure must leave neither a partly written film nor a progress bar standing partway.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("silent.avi"))));
    EXPECT_EQ(form.ProgressBar1->value(), 0);
}

// The dialog is opened twice on the same entry, first from the button and then from the menu.
// Cancel must leave the picture equal to the copy taken before.
TEST_F(WindowDialogs, EffectsOkReplacesTheCurrentPictureCancelKeepsIt)
{
    selectEntries({1});
    const QImage before = form.pictureList.picture(1);
    answers.expect<fx::TOKBottomDlg2>(
        [](fx::TOKBottomDlg2 *dialog) { dialog->findChild<QPushButton *>("CancelBtn")->click(); });
    QTest::mouseClick(form.Btn_Fx, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(form.pictureList.picture(1), before);

    answers.expect<fx::TOKBottomDlg2>(
        [](fx::TOKBottomDlg2 *dialog) { dialog->findChild<QPushButton *>("OKBtn")->click(); });
    form.SpecialEffects1->trigger();
    EXPECT_TRUE(answers.answered());
    // No effect was chosen, so the pixels need not differ; the 24-bit format is what shows that OK
    // stored the dialog's picture.
    EXPECT_EQ(form.pictureList.picture(1).format(), QImage::Format_BGR888);
    EXPECT_EQ(form.pictureList.picture(1).size(), before.size());
    // The flag lives outside the window, so one left set would carry over to later uses of the
    // dialog.
    EXPECT_FALSE(fx::FxChanged);
    EXPECT_EQ(form.pictureList.size(), 3);
}

TEST_F(WindowDialogs, AboutAndHelpOpenTheirWindows)
{
    answers.expect<TAboutBox>([](TAboutBox *about) { about->OKButton->click(); });
    form.Pictoreel1->trigger();
    EXPECT_TRUE(answers.answered());
    answers.expect<TForm6>([](TForm6 *help) { help->close(); });
    form.Help1->trigger();
    EXPECT_TRUE(answers.answered());
}

TEST_F(WindowDialogs, AviExtractorOpensFromButtonMenuAndShortcut)
{
    // The extractor is expected first because the file dialog opens on top of it. Rejecting the
    // file dialog leaves the extractor open, and its own queued rejection then closes it, so that
    // start() returns and the next run begins afresh.
    const auto runExtractor = [&](const std::function<void()> &start) {
        // The extractor asks for its AVI file as it is shown; without one it stays open, empty.
        answers.expectRejected<TOKBottomDlg>().expect<QFileDialog>([](QFileDialog *open) {
            EXPECT_EQ(open->windowTitle(), QStringLiteral("Open an AVI File"));
            open->reject();
        });
        start();
        EXPECT_TRUE(answers.answered());
    };
    runExtractor([&] { QTest::mouseClick(form.Btn_Avi, Qt::LeftButton); });
    runExtractor([&] { form.AVIExtractor2->trigger(); });
    runExtractor([&] {
        // Qt matches a window's shortcut only while that window is active, and the dialogs of the
        // run before may have taken the activation away.
        QApplication::setActiveWindow(&form);
        QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
    });
}

} // namespace
