/*
 * Drives the extractor dialog through its buttons, boxes and track, and compares the pictures it
 * writes with ffmpeg's own decoding of the same video. The fixture gives each test a temporary
 * folder as current directory, one capture window with its player, and a queue of answers for the
 * dialogs that come up. An answer has to be queued before the show() or click that brings up its
 * dialog, because the code checks right afterwards that it was used. Errors reach the tests in two
 * ways: as message boxes, whose text an answer hands back, and as exceptions that come out of
 * click().
 */
#include "extract/form5.h"
#include "extract/ok_bottom_dlg.h"
#include "extract_fixtures.h"
#include "imaging/error.h"
#include "imaging/gif_reader.h"
#include "player/dcaviplayer.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/temp_folder.h"

#include "tests/player/player_fixtures.h"
#include "tests/vfw/media_tools.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QWindow>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Compared whole with the text of the message box, so it has to match the dialog's wording
// character for character.
const char *const rangeMessage = "Last frame must be higher than the first frame and must not be "
                                 "higher that the last video frame.";

// Each test runs in a folder of its own, which is the current directory where the test
// pictures land; videos live in media/ and chosen outputs in out/.
class ExtractorTest : public ::testing::Test
{
protected:
    // The members are initialised before this body runs, so previousDirectory already holds the
    // old directory when setCurrent() changes it. Both subfolders have to exist before a video or
    // a picture is written into them.
    ExtractorTest()
    {
        QDir(folder.path()).mkdir("media");
        QDir(folder.path()).mkdir("out");
        QDir::setCurrent(folder.path());
    }
    // The body runs before the members are destroyed, so the process has left the temporary folder
    // by the time `folder` goes.
    ~ExtractorTest() override { QDir::setCurrent(previousDirectory); }

    QString mediaFile(FixturePattern pattern = FixturePattern::TestCard)
    {
        // Stored uncompressed, so an extracted picture can be compared byte for byte. The tests'
        // ranges and track limits count on the 20 frames, numbered 0 to 19.
        return makeFixtureAvi(folder.file("media/clip.avi"), FixtureCodec::Raw, 20, pattern);
    }

    // A shown extractor whose open dialog was answered with `fileName` (empty: cancelled).
    std::unique_ptr<TOKBottomDlg> showExtractor(const QString &fileName)
    {
        // Queued ahead of show(), during which the open dialog comes up. The handler keeps its own
        // copy of the name.
        answers.expect<QFileDialog>([fileName](QFileDialog *open) {
            EXPECT_EQ(open->windowTitle(), "Open an AVI File");
            if (fileName.isEmpty())
                open->reject();
            else
                acceptFiles(open, {fileName});
        });
        auto dialog = std::make_unique<TOKBottomDlg>(&window);
        dialog->show();
        // The open dialog is over when show() returns, so a test can use the controls at once.
        EXPECT_TRUE(answers.answered());
        return dialog;
    }

    // Clicks "Extract Frames" with the range typed in; the save dialog that follows is
    // answered with `chosenName` in the filter numbered `filterIndex` (1 GIF, 2 JPEG, 3 BMP),
    // or cancelled when the name is empty.
    void extract(TOKBottomDlg &dialog, const QString &first, const QString &end,
                 const QString &chosenName = {}, int filterIndex = 3)
    {
        answers.expect<QFileDialog>([chosenName, filterIndex](QFileDialog *save) {
            EXPECT_EQ(save->windowTitle(), "Save Images as");
            if (chosenName.isEmpty()) {
                save->reject();
                return;
            }
            // Filters count from 1 here and from 0 in the list: 3 takes value(2), "Bitmaps
            // (*.bmp)". An index beyond the list would give an empty string, not a crash. The
            // tests pass the name without extension; the dialog adds the number and the extension,
            // as in clip_1.bmp.
            save->selectNameFilter(save->nameFilters().value(filterIndex - 1));
            acceptFiles(save, {chosenName});
        });
        clickExtract(dialog, first, end);
    }

    // The message that "Extract Frames" with this range is refused with.
    QString refusedRange(TOKBottomDlg &dialog, const QString &first, const QString &end)
    {
        // The answer stores the box's text through this pointer while the click runs, so the
        // string has to live until clickExtract() returns.
        QString message;
        answers.expectMessageBox(&message);
        clickExtract(dialog, first, end);
        return message;
    }

    // Types the range immediately before the click, since any move of the track would overwrite
    // both boxes with the current frame. The extraction runs inside click(), so an exception it
    // throws leaves through here, past the check of the answers, to the test that catches it.
    void clickExtract(TOKBottomDlg &dialog, const QString &first, const QString &end)
    {
        dialog.Edit1->setText(first);
        dialog.Edit2->setText(end);
        dialog.Button1->click();
        EXPECT_TRUE(answers.answered());
    }

    // Lists plain files by name, so media/, out/ and a folder that a test puts in a picture's way
    // do not show up. filesOut() does list folders.
    QStringList filesHere() const { return QDir(folder.path()).entryList(QDir::Files); }
    QStringList filesOut() const
    {
        return QDir(folder.file("out")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Members are destroyed in reverse order, so the window and its player go before the folder
    // that holds the video they may have open. A dialog made by a test is a local of the test body
    // and goes earlier still.
    TempFolder folder;
    const QString previousDirectory = QDir::currentPath();
    DialogAnswers answers;
    TForm5 window;
};

// Without a video there is nothing to play, step through or extract.
void expectNoVideoControls(const TOKBottomDlg &dialog, const char *when)
{
    // The object name and `when` in the failure text tell which control and which case went wrong,
    // as several tests and rows share this check.
    for (const QWidget *control : std::initializer_list<const QWidget *> {
             dialog.Button1, dialog.Edit1, dialog.Edit2, dialog.Track, dialog.Btn_First,
             dialog.Btn_prev, dialog.Btn_Stop, dialog.Btn_Pause, dialog.Btn_Play, dialog.Btn_Next,
             dialog.Btn_Last})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString() << ", " << when;
    // The dialog can still be left in both ways when there is nothing to work on.
    EXPECT_TRUE(dialog.OKBtn->isEnabled()) << when;
    EXPECT_TRUE(dialog.CancelBtn->isEnabled()) << when;
}

TEST_F(ExtractorTest, StartsWithTheControlsOfTheDialog)
{
    const auto dialog = showExtractor(mediaFile());
    EXPECT_EQ(dialog->windowTitle(), "AVI Extractor");
    EXPECT_EQ(dialog->Button1->text(), "Extract Frames");
    EXPECT_EQ(dialog->Label1->text(), "   To   ");
    EXPECT_EQ(dialog->Edit1->text(), "0");
    EXPECT_EQ(dialog->Edit2->text(), "0");
    // Beside the end: the end frame itself is not extracted.
    EXPECT_EQ(dialog->RangeNote->text(), " (not extracted)");
    EXPECT_GT(dialog->RangeNote->x(), dialog->Edit2->x());
    EXPECT_LT(dialog->RangeNote->x(), dialog->Btn_First->x());
    // A freshly opened video stands at frame 0: the two buttons that lead back are disabled, those
    // that lead forward are enabled, and "Stop" and "Pause" wait for a playback.
    const struct
    {
        QPushButton *button;
        const char *text;
        bool enabled;
    } buttons[] = {{dialog->Btn_First, "<<", false},  {dialog->Btn_prev, "<", false},
                   {dialog->Btn_Stop, "Stop", false}, {dialog->Btn_Pause, "Pause", false},
                   {dialog->Btn_Play, "Play", true},  {dialog->Btn_Next, ">", true},
                   {dialog->Btn_Last, ">>", true}};
    for (const auto &row : buttons) {
        EXPECT_EQ(row.button->text(), row.text);
        EXPECT_EQ(row.button->isEnabled(), row.enabled) << row.text;
    }
    EXPECT_TRUE(dialog->OKBtn->isDefault());
    EXPECT_EQ(dialog->SaveImages->windowTitle(), "Save Images as");
    // The order matters, because extract() picks a filter by its place in this list. Two filters
    // share the extension gif, so the extension alone cannot tell single pictures from an
    // animation.
    EXPECT_EQ(dialog->SaveImages->nameFilters(),
              QStringList({"CompuServe GIF Image (*.gif)", "Fichier image JPEG (*.jpg)",
                           "Bitmaps (*.bmp)", "PNG Image (*.png)", "Animated GIF (*.gif)"}));
    EXPECT_EQ(dialog->Edit_Every->text(), "1");
    EXPECT_FALSE(dialog->CheckBox_Scenes->isChecked());
}

TEST_F(ExtractorTest, CancelledOpenLeavesTheCaptureWindowHiddenAndTheTrackAtItsStart)
{
    // Also when the player still holds the file of an earlier extractor.
    window.Video_Player->SetFileName(mediaFile());
    // The player already holds a video of 20 frames here, so the checks below prove that the
    // dialog goes by the answer to its own open dialog and not by what the player has loaded.
    const auto dialog = showExtractor({});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(dialog->Track->minimum(), 0);
    // The track keeps a range of 0 to 10 without a video, where the loaded file would have given
    // it a maximum of 20.
    EXPECT_EQ(dialog->Track->maximum(), 10);
    EXPECT_EQ(dialog->Track->value(), 0);
    expectNoVideoControls(*dialog, "cancelled");
    // Clicks on the disabled controls play nothing and write nothing.
    QTest::mouseClick(dialog->Btn_Play, Qt::LeftButton);
    EXPECT_FALSE(window.Video_Player->Active());
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    // An extraction would ask for its save dialog, which the fixture's answers would fail on;
    // whatever the click queued runs first.
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(filesHere(), QStringList());
}

TEST_F(ExtractorTest, OpenedFileShowsTheCaptureWindowAndSetsTheTrack)
{
    const QString avi = mediaFile();
    const auto dialog = showExtractor(avi);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Video_Player->FileName(), avi);
    EXPECT_EQ(dialog->Track->maximum(), 20);
    EXPECT_EQ(dialog->Track->value(), 0);
    // Beside the dialog, not over it, and on the screen.
    EXPECT_FALSE(window.frameGeometry().intersects(dialog->frameGeometry()));
    // geometry() leaves out the window's borders, so it is the client area that has to fit on the
    // screen. The overlap check above uses frameGeometry(), which includes them.
    EXPECT_TRUE(dialog->screen()->availableGeometry().contains(window.geometry()));
    // Kept above the dialog by the window manager.
    EXPECT_EQ(window.windowHandle()->transientParent(), dialog->windowHandle());
}

// Lets a window's exposure and whatever it set off happen.
void handleExposure(QWidget &window)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Calls that the exposure has queued are posted events and may still be pending when the wait
    // returns, so they are delivered here before a test looks at the window's position.
    QCoreApplication::sendPostedEvents();
}

// A video larger than the screen opens scaled down beside the dialog, whose controls stay in
// sight; its frames are still grabbed at the video's own size.
TEST_F(ExtractorTest, AVideoLargerThanTheScreenIsScaledDownBesideTheDialog)
{
    const QString big = folder.file("media/big.avi");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=15", "-frames:v", "3",
                           "-c:v", "rawvideo", "-pix_fmt", "bgr24", big}));
    const auto dialog = showExtractor(big);
    ASSERT_TRUE(window.isVisible());
    const QRect screen = dialog->screen()->availableGeometry();
    // A precondition of the test: with more room than this the video might open unscaled. On a
    // screen 1920 pixels wide, for example, the dialog has to be wider than (1920 - 1280) / 2 =
    // 320 pixels.
    ASSERT_LT(screen.width(), 1280 + 2 * dialog->frameGeometry().width());
    EXPECT_FALSE(window.frameGeometry().intersects(dialog->frameGeometry()));
    EXPECT_TRUE(screen.contains(window.geometry()));
    const QSize shown = window.Video_Player->size();
    EXPECT_LT(shown.width(), 1280);
    // The tolerance leaves room for rounding to whole pixels: 801 x 450 gives 1.780 against 16 / 9
    // = 1.778.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 16.0 / 9.0, 0.02);
    EXPECT_EQ(window.size(), shown);
    // The player shows the whole frame, scaled: its middle is the video's middle.
    const QImage seen = window.Video_Player->RenderImage();
    EXPECT_EQ(seen.size(), shown);

    QImage grabbed;
    GrabFrame(grabbed, 2);
    EXPECT_EQ(grabbed.size(), QSize(1280, 720));
    EXPECT_EQ(bgrBytes(grabbed), ffmpegFrame(big, 2));
    // Grabbing at 1280 x 720 must leave the scaled player and its window at the size they had
    // before.
    EXPECT_EQ(window.Video_Player->size(), shown);
    EXPECT_EQ(window.size(), shown);

    // A small video afterwards is shown at its own size again.
    dialog->reject();
    // The first dialog is closed but still exists while the second one is made for the same
    // capture window, so the scaling of the big video has to be undone by the new opening.
    const auto next = showExtractor(mediaFile());
    EXPECT_EQ(window.Video_Player->size(), QSize(64, 48));
}

// A window manager places a window itself as it maps it; once both it and the window it goes
// beside are mapped, it is placed beside again, once.
TEST_F(ExtractorTest, TheCaptureWindowIsPlacedAgainOnceBothAreMapped)
{
    QWidget anchor;
    anchor.setGeometry(20, 20, 200, 100);
    anchor.winId(); // made, not shown
    // The anchor has a native window but is not mapped yet, so this is the early placement. The
    // position it gives is kept as the one to be regained later.
    window.showBeside(&anchor);
    const QPoint beside = window.pos();
    EXPECT_EQ(window.windowHandle()->transientParent(), anchor.windowHandle());

    window.move(anchor.pos()); // where a window manager might put it on mapping
    // Exposes the capture window alone. With the anchor still hidden, the position forced by the
    // move has to stay.
    handleExposure(window);
    EXPECT_EQ(window.pos(), anchor.pos()) << "placed before the anchor is shown";
    anchor.show();
    // Mapping is asynchronous, so the test polls for up to two seconds while events are processed.
    // The placement now has to undo the move that was made onto the anchor.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == beside; }, 2000))
        << window.pos().x() << "," << window.pos().y();
    EXPECT_FALSE(window.frameGeometry().intersects(anchor.frameGeometry()));

    // Afterwards the window stays where it is put.
    const QPoint moved = beside + QPoint(5, 5);
    // Five pixels off the computed place, then mapped a second time by hide() and show(): a
    // placement repeated at each mapping would pull the window back to `beside` and fail the last
    // check.
    window.move(moved);
    window.hide();
    window.show();
    handleExposure(window);
    EXPECT_EQ(window.pos(), moved);
}

TEST_F(ExtractorTest, TheCaptureWindowLetsGoOfTheDialogWhenItCloses)
{
    auto dialog = showExtractor(mediaFile());
    ASSERT_TRUE(window.isVisible());
    // Destroys the dialog without pressing a button or closing it first, so the capture window has
    // to be hidden by the destruction itself.
    dialog.reset();
    EXPECT_FALSE(window.isVisible());
    // The dialog's native window is gone by now, so the capture window must not keep it as its
    // transient parent.
    EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
}

TEST_F(ExtractorTest, BothEditBoxesFollowTheTrackAndTheStepButtons)
{
    const auto dialog = showExtractor(mediaFile());
    TDCAVIPlayer *player = window.Video_Player;
    // The player, the track and both boxes have to agree after each step, whether it came from the
    // track or from a button. As both boxes take the same frame, a range has to be typed after the
    // last move.
    const auto expectFrame = [&](int frame) {
        EXPECT_EQ(player->Position(), frame);
        EXPECT_EQ(dialog->Track->value(), frame);
        EXPECT_EQ(dialog->Edit1->text(), QString::number(frame));
        EXPECT_EQ(dialog->Edit2->text(), QString::number(frame));
    };
    dialog->Track->setValue(7);
    expectFrame(7);
    dialog->Btn_Next->click();
    expectFrame(8);
    dialog->Btn_prev->click();
    // Counted from 7: one step forward gives 8, and two steps back from there give 6.
    dialog->Btn_prev->click();
    expectFrame(6);
    EXPECT_TRUE(dialog->Btn_First->isEnabled());
    // ">>" goes to the track maximum, one past the last frame; the track follows the player
    // back to the last frame.
    dialog->Btn_Last->click();
    expectFrame(19);
    dialog->Btn_First->click();
    expectFrame(0);
    // At frame 0 the backward buttons are disabled again, just as they are when a file has been
    // opened.
    EXPECT_FALSE(dialog->Btn_First->isEnabled());
    EXPECT_FALSE(dialog->Btn_prev->isEnabled());
    EXPECT_TRUE(dialog->Btn_Next->isEnabled());
}

TEST_F(ExtractorTest, PlayPauseAndStopFollowTheTransportRules)
{
    const auto dialog = showExtractor(mediaFile());
    TDCAVIPlayer *player = window.Video_Player;
    dialog->Btn_Play->click();
    EXPECT_TRUE(player->Active());
    EXPECT_FALSE(dialog->Btn_Play->isEnabled());
    EXPECT_TRUE(dialog->Btn_Pause->isEnabled());
    EXPECT_TRUE(dialog->Btn_Stop->isEnabled());
    // Stepping is locked while the video plays; pausing or stopping has to come first.
    for (QPushButton *step :
         {dialog->Btn_First, dialog->Btn_prev, dialog->Btn_Next, dialog->Btn_Last})
        EXPECT_FALSE(step->isEnabled()) << step->text().toStdString();

    // At 15 frames a second frame 3 is due after 0.2 seconds. Events have to be processed
    // meanwhile, and a playback that never gets there ends the test here.
    ASSERT_TRUE(processEventsUntil([&] { return player->Position() >= 3; }));
    dialog->Btn_Pause->click();
    EXPECT_FALSE(player->Active());
    // How far the playback got depends on timing, so the frame is read once after the pause and
    // the track is compared with that value.
    const int paused = player->Position();
    EXPECT_GE(paused, 3);
    EXPECT_EQ(dialog->Track->value(), paused);
    EXPECT_TRUE(dialog->Btn_Play->isEnabled());
    EXPECT_FALSE(dialog->Btn_Pause->isEnabled());

    // Played from the first frame, the track stayed there; "Stop" still ends at frame 0.
    dialog->Btn_First->click();
    dialog->Btn_Play->click();
    ASSERT_TRUE(processEventsUntil([&] { return player->Position() >= 3; }));
    dialog->Btn_Stop->click();
    EXPECT_FALSE(player->Active());
    // "Stop" rewinds to frame 0, whereas "Pause" stayed on the frame it had reached.
    EXPECT_EQ(player->Position(), 0);
    EXPECT_EQ(dialog->Track->value(), 0);
    EXPECT_EQ(dialog->Edit1->text(), "0");
}

TEST_F(ExtractorTest, RangesOutsideTheVideoAreRefusedWithTheRangeMessage)
{
    const auto dialog = showExtractor(mediaFile());
    // An empty range, a reversed one, an end beyond the video and a negative start. The end is
    // exclusive, so with 20 frames an end of 20 is still valid and 21 is the first one refused.
    const char *const ranges[][2] = {{"5", "5"}, {"6", "5"}, {"0", "21"}, {"-1", "3"}};
    for (const auto &range : ranges) {
        EXPECT_EQ(refusedRange(*dialog, range[0], range[1]), rangeMessage)
            << range[0] << " to " << range[1];
    }
    // The range is checked before the first test picture is written, so a refusal leaves no file
    // behind.
    EXPECT_EQ(filesHere(), QStringList());
}

TEST_F(ExtractorTest, TextThatIsNoIntegerIsRefusedWithTheConversionMessage)
{
    const auto dialog = showExtractor(mediaFile());
    // first, end, the text reported
    const char *const ranges[][3]
        = {{"abc", "5", "abc"}, {"0", "99999999999", "99999999999"}, {"", "3", ""}};
    // The second row is made of digits but lies beyond 2147483647, the largest 32-bit integer, so
    // it is refused like a word. The message quotes the box that failed, which is the end box in
    // that row and the start box in the others.
    for (const auto &range : ranges) {
        dialog->Edit1->setText(range[0]);
        dialog->Edit2->setText(range[1]);
        // The conversion error comes out of click() as an exception and not as a message box, so
        // no answer is queued. The line after the click is reached just when nothing was thrown.
        try {
            dialog->Button1->click();
            ADD_FAILURE() << "accepted " << range[0] << " to " << range[1];
        } catch (const pictoreel::Error &error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + std::string(range[2]) + "' is not a valid integer value");
        }
    }
    EXPECT_EQ(filesHere(), QStringList());
}

TEST_F(ExtractorTest, NineToTenExtractsFrameNine)
{
    const QString avi = mediaFile();
    const auto dialog = showExtractor(avi);
    extract(*dialog, "9", "10", folder.file("out/clip"), 3);
    // An extraction writes two sets of pictures: test pictures numbered from 0 in the current
    // directory, and the chosen name numbered from 1. As the end is exclusive, 9 to 10 holds one
    // frame, so each set has one file.
    EXPECT_EQ(filesHere(), QStringList({"Test0.bmp"}));
    EXPECT_EQ(filesOut(), QStringList({"clip_1.bmp"}));
    EXPECT_EQ(bgrBytes(QImage(folder.file("out/clip_1.bmp"))), ffmpegFrame(avi, 9));
    EXPECT_EQ(bgrBytes(QImage(folder.file("Test0.bmp"))), ffmpegFrame(avi, 9));
}

TEST_F(ExtractorTest, AnEndEqualToTheFrameCountReachesTheLastFrame)
{
    const QString avi = mediaFile();
    const auto dialog = showExtractor(avi);
    // Frames 18 and 19 become end_1 and end_2. The end may equal the frame count because it names
    // the first frame that is left out.
    extract(*dialog, "18", "20", folder.file("out/end"), 3);
    EXPECT_EQ(filesOut(), QStringList({"end_1.bmp", "end_2.bmp"}));
    EXPECT_EQ(bgrBytes(QImage(folder.file("out/end_2.bmp"))), ffmpegFrame(avi, 19));
}

TEST_F(ExtractorTest, CancelledSaveLeavesOnlyTheTestPictures)
{
    const QString avi = mediaFile();
    const auto dialog = showExtractor(avi);
    extract(*dialog, "4", "7");
    // The test pictures are written before the save dialog comes up, so cancelling it does not
    // prevent them. The range 4 to 7 gives frames 4, 5 and 6.
    EXPECT_EQ(filesHere(), QStringList({"Test0.bmp", "Test1.bmp", "Test2.bmp"}));
    EXPECT_EQ(filesOut(), QStringList());
    // The relative names resolve because the fixture made the test's folder the current directory.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bgrBytes(QImage(QStringLiteral("Test%1.bmp").arg(i))), ffmpegFrame(avi, 4 + i));
}

// One save filter with the extension it has to produce and the lowest likeness to ffmpeg's frame,
// in decibels, that is accepted.
struct FilterCase
{
    // Counted from 1, as extract() takes it.
    int filterIndex;
    const char *extension;
    double minimumPsnr; // 100: the frame exactly
};

TEST_F(ExtractorTest, EachSaveFilterWritesTheRangeInItsFormat)
{
    const QString avi = mediaFile(FixturePattern::Gradients);
    const auto dialog = showExtractor(avi);
    // Neighbouring frames differ at 20 to 30 dB.
    const FilterCase cases[] = {{1, "gif", 30}, {2, "jpg", 40}, {3, "bmp", 100}, {4, "png", 100}};
    // The floors for GIF, with its limited palette, and for JPEG lie at or above what a
    // neighbouring frame reaches, so a picture taken one frame off shows up. BMP and PNG lose
    // nothing and have to match exactly.
    for (const FilterCase &row : cases) {
        // The extension is part of the base name, so the rows cannot overwrite each other: the
        // first one writes walk_gif_1.gif to walk_gif_3.gif.
        const QString base = folder.file(QStringLiteral("out/walk_%1").arg(row.extension));
        extract(*dialog, "10", "13", base, row.filterIndex);
        for (int place = 1; place <= 3; ++place) {
            const QString written
                = QStringLiteral("%1_%2.%3").arg(base).arg(place).arg(row.extension);
            const QImage back(written);
            // A picture that is missing or cannot be read loads as a null image of size 0 x 0,
            // which ends the test here before its pixels are compared.
            ASSERT_EQ(back.size(), QSize(64, 48))
                << written.toStdString() << " among " << filesOut().join(' ').toStdString();
            // The range starts at frame 10 and places start at 1, so place 1 is frame 9 + 1.
            EXPECT_GE(vfwtest::psnr(bgrBytes(back), ffmpegFrame(avi, 9 + place)), row.minimumPsnr)
                << written.toStdString();
        }
    }
    // Four filters times three pictures: a larger count would mean that a filter wrote more than
    // its range.
    EXPECT_EQ(filesOut().size(), 12) << filesOut().join(' ').toStdString();
}

TEST_F(ExtractorTest, OpensAndExtractsAVideoOfAnotherContainer)
{
    const QString mp4 = folder.file("media/phone.mp4");
    // Key frames lie at most 10 apart and up to three B-frames may follow each other, so frames
    // can be stored in another order than they are shown. The extracted range has to go by the
    // shown order, and its frames may need decoding from an earlier key frame.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=15", "-frames:v", "30",
                           "-c:v", "libx264", "-bf", "3", "-g", "10", mp4}));
    const auto dialog = showExtractor(mp4);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(dialog->Track->maximum(), 30);
    extract(*dialog, "17", "20", folder.file("out/phone"), 4);
    EXPECT_EQ(filesOut(), QStringList({"phone_1.png", "phone_2.png", "phone_3.png"}));
    // The range starts at frame 17, so place 1 is compared with frame 16 + 1.
    for (int place = 1; place <= 3; ++place)
        EXPECT_EQ(bgrBytes(QImage(folder.file(QStringLiteral("out/phone_%1.png").arg(place)))),
                  ffmpegFrame(mp4, 16 + place))
            << place;
}

TEST_F(ExtractorTest, SaveEveryTakesEveryNthFrameOfTheRange)
{
    const QString avi = mediaFile();
    const auto dialog = showExtractor(avi);
    dialog->Edit_Every->setText("4");
    // From 3 in steps of 4 come frames 3, 7 and 11; the next one, 15, is the excluded end. The
    // step applies to the test pictures as well, which is why there are three of them too.
    extract(*dialog, "3", "15", folder.file("out/step"), 4);
    EXPECT_EQ(filesHere(), QStringList({"Test0.bmp", "Test1.bmp", "Test2.bmp"}));
    EXPECT_EQ(filesOut(), QStringList({"step_1.png", "step_2.png", "step_3.png"}));
    for (int place = 1; place <= 3; ++place)
        EXPECT_EQ(bgrBytes(QImage(folder.file(QStringLiteral("out/step_%1.png").arg(place)))),
                  ffmpegFrame(avi, 3 + 4 * (place - 1)))
            << place;

    QString message;
    answers.expectMessageBox(&message);
    dialog->Edit_Every->setText("0");
    // Uses clickExtract() and not extract(), because a step of 0 is answered by a message box and
    // no save dialog follows.
    clickExtract(*dialog, "3", "15");
    EXPECT_EQ(message, "Save every must be 1 frame or more.");
}

TEST_F(ExtractorTest, SceneChoiceKeepsTheFirstFrameOfEachShot)
{
    const QString shots = folder.file("media/shots.avi");
    // Each trim keeps frames 0 to 7 of its source and concat joins the two, so the video has 16
    // frames and changes its picture at frame 8.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=15", "-f", "lavfi", "-i",
                           "mandelbrot=size=64x48:rate=15", "-filter_complex",
                           "[0]trim=end_frame=8[a];[1]trim=end_frame=8[b];[a][b]concat=n=2", "-c:v",
                           "rawvideo", "-pix_fmt", "bgr24", shots}));
    const auto dialog = showExtractor(shots);
    dialog->CheckBox_Scenes->setChecked(true);
    extract(*dialog, "0", "16", folder.file("out/shot"), 3);
    // Of 16 frames in the range two are kept, frame 0 and frame 8. They are numbered by their
    // place among the kept ones, not by frame.
    EXPECT_EQ(filesOut(), QStringList({"shot_1.bmp", "shot_2.bmp"}));
    EXPECT_EQ(bgrBytes(QImage(folder.file("out/shot_2.bmp"))), ffmpegFrame(shots, 8));
}

TEST_F(ExtractorTest, AnimatedGifHoldsTheRangeInOneFile)
{
    const QString avi = mediaFile();
    const auto dialog = showExtractor(avi);
    dialog->Edit_Every->setText("2");
    extract(*dialog, "0", "12", folder.file("out/moving"), 5);
    EXPECT_EQ(filesOut(), QStringList({"moving.gif"}));
    QFile gif(folder.file("out/moving.gif"));
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    std::vector<int> delays;
    const std::vector<QImage> frames = imaging::decodeGifFrames(gif.readAll(), &delays);
    // The range 0 to 12 in steps of 2 gives frames 0, 2, 4, 6, 8 and 10. The loop indexes the
    // delays by the same count, so a different number ends the test here.
    ASSERT_EQ(frames.size(), 6u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A GIF frame has a limited palette, so it is measured against ffmpeg's frame and not
        // compared for equality. Picture i is frame 2 * i of the video.
        EXPECT_GE(vfwtest::psnr(bgrBytes(frames[i]), ffmpegFrame(avi, 2 * int(i))), 28) << i;
        // Two frames of a 15 frames a second video.
        EXPECT_NEAR(delays[i], 133, 10) << i;
    }
}

TEST_F(ExtractorTest, TestPictureThatCannotBeCreatedEndsTheExtraction)
{
    const auto dialog = showExtractor(mediaFile());
    // A folder of that name keeps the second test picture from being created as a file, which
    // makes the error come in the middle of the range.
    QDir(folder.path()).mkdir("Test1.bmp");
    dialog->Edit1->setText("2");
    dialog->Edit2->setText("5");
    // No save dialog is expected here: the exception is thrown while the test pictures are
    // written, which comes before the dialog.
    try {
        dialog->Button1->click();
        ADD_FAILURE() << "extraction went on";
    } catch (const pictoreel::Error &error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file Test1.bmp");
    }
    // Frame 2 was written before the failure and stays. The folder Test1.bmp is not listed, as
    // filesHere() takes files alone.
    EXPECT_EQ(filesHere(), QStringList({"Test0.bmp"}));
    EXPECT_EQ(filesOut(), QStringList());
}

TEST_F(ExtractorTest, SavedPictureThatCannotBeCreatedKeepsThoseBefore)
{
    const auto dialog = showExtractor(mediaFile());
    // Blocks the second of three pictures. The test pictures and the save dialog are done by then,
    // so the error comes out of extract() after its answer was used.
    QDir(folder.path()).mkdir("out/clip_2.gif");
    try {
        extract(*dialog, "2", "5", folder.file("out/clip"), 1);
        ADD_FAILURE() << "saving went on";
    } catch (const pictoreel::Error &error) {
        EXPECT_EQ(QString(error.what()), "Cannot create file " + folder.file("out/clip_2.gif"));
    }
    // The clip_2.gif listed here is the folder put in the way, as the next line confirms. There is
    // no clip_3.gif, so saving stopped at the first failure and kept the picture before it.
    EXPECT_EQ(filesOut(), QStringList({"clip_1.gif", "clip_2.gif"}));
    EXPECT_TRUE(QFileInfo(folder.file("out/clip_2.gif")).isDir());
}

struct UnopenableCase
{
    // The name of a shared fixture, except for "undecodable.avi" and "refused.avi", which the test
    // writes itself.
    const char *fixture;
    // The end of the expected message, which follows the file's path.
    const char *reason;
};

// A copy of a Motion JPEG fixture whose video claims the FourCC "QQQQ", which nothing decodes.
QString undecodableAvi(const QString &fileName)
{
    QFile source(fixtureFile("silent.avi"));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // The stream header's handler and the format's compression; the frames follow later.
    const qsizetype headers = bytes.indexOf("movi");
    EXPECT_GT(headers, 0);
    // Changes the bytes before "movi" alone, since frame data could hold the same four letters by
    // chance. The new code is as long as the old one, so the sizes and offsets stored in the file
    // still hold.
    bytes.replace(0, headers, bytes.left(headers).replace("MJPG", "QQQQ"));
    QFile copy(fileName);
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    return fileName;
}

TEST_F(ExtractorTest, FileThatIsNoPlayableAviIsReportedAndLeavesTheDialogAsBefore)
{
    const UnopenableCase cases[] = {
        {"notavi.avi", "it is not a RIFF AVI file."},
        {"wave.avi", "it is not a RIFF AVI file."},
        {"soundonly.avi", "it has no video stream."},
        {"undecodable.avi", "its compression, \"QQQQ\", has no decoder."},
        {"refused.avi",
         "its compression, \"FFV1\", has no decoder: the ffv1 decoder would not start: Invalid "
         "data found when processing input."},
    };
    for (const UnopenableCase &row : cases) {
        const QLatin1String fixture(row.fixture);
        QString file;
        if (fixture == "undecodable.avi") {
            file = undecodableAvi(folder.file("media/undecodable.avi"));
        } else if (fixture == "refused.avi") {
            // In this case a decoder exists but does not start, so the message has to carry the
            // decoder's own reason after the name of the compression.
            file = folder.file("media/refused.avi");
            ASSERT_TRUE(vfwtest::writeRefusedVideo(file.toStdString()));
        } else {
            file = fixtureFile(row.fixture);
        }
        QString message;
        // show() brings up two dialogs in turn, the open dialog and then the message, so both
        // answers are queued in that order. showExtractor() queues just the first and cannot be
        // used here.
        answers.chooseFile(file).expectMessageBox(&message);
        auto dialog = std::make_unique<TOKBottomDlg>(&window);
        dialog->show();
        const QString expected = "\"" + QDir::toNativeSeparators(file)
            + "\" could not be opened as an AVI video: " + row.reason;
        EXPECT_EQ(message.toStdString(), expected.toStdString());
        EXPECT_TRUE(answers.answered()) << row.fixture;
        EXPECT_FALSE(window.isVisible()) << row.fixture;
        // A refused file must not stay loaded in the player, and the track keeps the maximum of 10
        // it has without a video.
        EXPECT_EQ(window.Video_Player->FileName(), QString()) << row.fixture;
        EXPECT_EQ(dialog->Track->maximum(), 10) << row.fixture;
        expectNoVideoControls(*dialog, row.fixture);
    }
}

// The transport buttons as the dialog shows them while idle or playing.
void expectPlaying(const TOKBottomDlg &dialog, bool playing, const char *when)
{
    // "Play" is enabled exactly when the other two are not, so one flag describes the three
    // buttons.
    EXPECT_EQ(dialog.Btn_Play->isEnabled(), !playing) << when;
    EXPECT_EQ(dialog.Btn_Stop->isEnabled(), playing) << when;
    EXPECT_EQ(dialog.Btn_Pause->isEnabled(), playing) << when;
}

struct PlaybackCase
{
    const char *name;
    const char *fixture; // 10 frames at 100 frames a second
    bool fromLastFrame; // ">>" before "Play"
    // Interrupts the playback once frame 3 is reached and then goes on from there.
    bool pauseAndResume;
};

TEST_F(ExtractorTest, PlaybackThatEndsByItselfGivesTheButtonsBackAndTheTrackFollows)
{
    const PlaybackCase cases[] = {
        {"no sound", "silent.avi", false, false},
        {"sound longer than the video", "mjpeg.avi", false, false},
        {"paused and resumed", "silent.avi", false, true},
        {"from the last frame", "silent.avi", true, false},
    };
    for (const PlaybackCase &row : cases) {
        const auto dialog = showExtractor(fixtureFile(row.fixture));
        TDCAVIPlayer *player = window.Video_Player;
        if (row.fromLastFrame)
            dialog->Btn_Last->click();
        QList<int> trackSteps;
        // Connected after the optional ">>", so the jump to the last frame is not recorded, and
        // before "Play", so the first step is not missed.
        const auto watch = QObject::connect(dialog->Track, &QSlider::valueChanged,
                                            [&](int value) { trackSteps << value; });
        dialog->Btn_Play->click();
        expectPlaying(*dialog, true, row.name);
        if (row.pauseAndResume) {
            ASSERT_TRUE(processEventsUntil([&] { return player->Position() >= 3; })) << row.name;
            dialog->Btn_Pause->click();
            expectPlaying(*dialog, false, row.name);
            dialog->Btn_Play->click();
            expectPlaying(*dialog, true, row.name);
        }
        // Well before the two seconds of sound of mjpeg.avi are over.
        ASSERT_TRUE(processEventsUntil([&] { return dialog->Btn_Play->isEnabled(); },
                                       std::chrono::milliseconds(1500)))
            << row.name;
        // The handler writes to trackSteps by reference, and trackSteps is destroyed before the
        // dialog, so the connection must not outlive this pass.
        QObject::disconnect(watch);
        EXPECT_FALSE(player->Active()) << row.name;
        expectPlaying(*dialog, false, row.name);
        // The playback ends on the last frame, where the track and the edit boxes stand.
        EXPECT_EQ(player->Position(), 9) << row.name;
        EXPECT_EQ(dialog->Track->value(), 9) << row.name;
        EXPECT_EQ(dialog->Edit1->text(), "9") << row.name;
        EXPECT_TRUE(dialog->Btn_First->isEnabled()) << row.name;
        // Starting on the last frame leaves no steps to watch. Otherwise frames 0 to 9 allow nine
        // steps; asking for five leaves room for frames skipped on a slow machine, while the
        // sorted order shows that the track did not jump back.
        if (!row.fromLastFrame) {
            // The track went through the frames as they were shown.
            EXPECT_GE(trackSteps.size(), 5) << row.name;
            EXPECT_TRUE(std::is_sorted(trackSteps.begin(), trackSteps.end())) << row.name;
        }
        // Closes this dialog before the next row opens a new one on the same capture window.
        dialog->OKBtn->click();
    }
}

// A copy of a Motion JPEG fixture whose sound claims 24-bit samples in 1000 channels: FFmpeg's
// decoders take at most 512.
QString refusedSoundAvi(const QString &fileName)
{
    QFile source(fixtureFile("mjpeg.avi"));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // The sound's WAVEFORMATEX follows the header of the "strf" chunk after its stream header.
    const qsizetype format = bytes.indexOf("strf", bytes.indexOf("auds")) + 8;
    EXPECT_GT(format, 8);
    // The offset counts from the start of the format structure. RIFF stores its numbers in
    // little-endian order, whatever the machine's own order is.
    const auto put16 = [&](qsizetype offset, quint16 value) {
        qToLittleEndian(value, bytes.data() + format + offset);
    };
    put16(2, 1000); // nChannels
    // A block is one sample for each channel: 1000 channels times 3 bytes. This keeps the three
    // changed fields consistent with each other.
    put16(12, 3000); // nBlockAlign
    put16(14, 24); // wBitsPerSample
    QFile copy(fileName);
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    return fileName;
}

TEST_F(ExtractorTest, SoundItsDecoderRefusesIsToldWithFfmpegsReason)
{
    // With this driver a sound device can be opened, so it is the decoder and not the device that
    // stands in the way of the sound. It is held for the whole test.
    const SoundDriver driver("dummy");
    const auto dialog = showExtractor(refusedSoundAvi(folder.file("media/refused.avi")));
    QStringList messages;
    // Connected before "Play", so the list collects each change of the status line during the
    // playback.
    QObject::connect(dialog->StatusLine, &QStatusBar::messageChanged,
                     [&](const QString &text) { messages << text; });
    dialog->Btn_Play->click();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->Btn_Play->isEnabled(); }));
    // A second message would follow after " | ", so the comparison also shows that the reason is
    // given once. The wait above has shown that the video still plays to its end.
    EXPECT_EQ(messages.join(" | ").toStdString(),
              "The sound cannot be decoded (the pcm_s24le decoder refused it: Invalid argument): "
              "this video plays without sound.");
    dialog->OKBtn->click();
}

TEST_F(ExtractorTest, WithoutASoundDeviceTheStatusLineSaysOnceThatTheVideoPlaysSilent)
{
    const std::string withoutSound
        = "No sound device could be opened: this video plays without sound.";
    // The message needs both a video with sound and a missing device; each of the last two rows
    // takes one of these away.
    const struct
    {
        const char *name;
        const char *fixture; // 10 frames at 100 frames a second
        const char *driver;
        bool told;
    } cases[] = {
        {"no sound device", "mjpeg.avi", "nosuchdriver", true},
        {"a sound device", "mjpeg.avi", "dummy", false},
        {"no sound in the video", "silent.avi", "nosuchdriver", false},
    };
    for (const auto &row : cases) {
        // Set before the dialog is made and, being declared first, destroyed after it, so the
        // choice of driver covers the dialog's whole life.
        const SoundDriver driver(row.driver);
        const auto dialog = showExtractor(fixtureFile(row.fixture));
        // Opening the file says nothing yet, even without a device: the message comes with the
        // first playback.
        EXPECT_EQ(dialog->StatusLine->currentMessage(), "") << row.name;
        QStringList messages;
        QObject::connect(dialog->StatusLine, &QStatusBar::messageChanged,
                         [&](const QString &text) { messages << text; });
        // Two playbacks, and the second one from the start again: told once all the same.
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass ends on the last frame, so the second one goes back to the start to
            // play the whole video again.
            if (pass > 0)
                dialog->Btn_First->click();
            dialog->Btn_Play->click();
            ASSERT_TRUE(processEventsUntil([&] { return dialog->Btn_Play->isEnabled(); }))
                << row.name;
        }
        const std::string expected = row.told ? withoutSound : "";
        EXPECT_EQ(messages.join(" | ").toStdString(), expected) << row.name;
        // Opened again, the video is told about again.
        answers.expect<QFileDialog>(
            [&](QFileDialog *open) { acceptFiles(open, {fixtureFile(row.fixture)}); });
        // Showing the same dialog again asks for a file again, which is why another answer was
        // queued. Its handler refers to `row` by reference, which holds because it runs inside
        // show().
        dialog->hide();
        dialog->show();
        EXPECT_TRUE(answers.answered()) << row.name;
        // Reopening has to clear the message left by the earlier playbacks.
        EXPECT_EQ(dialog->StatusLine->currentMessage(), "") << row.name;
        dialog->Btn_Play->click();
        ASSERT_TRUE(processEventsUntil([&] { return dialog->Btn_Play->isEnabled(); })) << row.name;
        // Looks at the line itself and not at the collected list, so the message has to stand
        // there still when the playback is over.
        EXPECT_EQ(dialog->StatusLine->currentMessage().toStdString(), expected) << row.name;
        dialog->OKBtn->click();
    }
}

TEST_F(ExtractorTest, ClosingTheCaptureWindowClosesTheDialogAsCancelled)
{
    const auto dialog = showExtractor(mediaFile());
    // No events are processed between this call and the checks, so the dialog has to be closed as
    // rejected within close() itself.
    window.close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(ExtractorTest, ClosingTheDialogHidesTheCaptureWindowWhichKeepsItsFile)
{
    const QString avi = mediaFile();
    auto dialog = showExtractor(avi);
    dialog->OKBtn->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    dialog.reset();
    EXPECT_FALSE(window.isVisible());
    // The player belongs to the capture window, so the file stays loaded after the dialog is
    // destroyed. A later extractor can therefore find the player already holding a video, the
    // state that the test of the cancelled open sets up.
    EXPECT_EQ(window.Video_Player->FileName(), avi);
    EXPECT_EQ(window.Video_Player->FrameCount(), 20);
}

} // namespace
