#include "extract/form5.h"
#include "extract/ok_bottom_dlg.h"
#include "extract_fixtures.h"
#include "imaging/error.h"
#include "player/dcaviplayer.h"
#include "tests/support/temp_folder.h"

#include "tests/player/player_fixtures.h"
#include "tests/vfw/media_tools.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char *const rangeMessage = "Last frame must be higher than the first frame and must not be "
                                 "higher that the last video frame.";

// Each test runs in a folder of its own, which is the current directory where the test
// pictures land; videos live in media/ and chosen outputs in out/.
class ExtractorTest : public ::testing::Test
{
protected:
    ExtractorTest()
    {
        QDir(folder.path()).mkdir("media");
        QDir(folder.path()).mkdir("out");
        QDir::setCurrent(folder.path());
    }
    ~ExtractorTest() override { QDir::setCurrent(previousDirectory); }

    QString mediaFile(FixturePattern pattern = FixturePattern::TestCard)
    {
        return makeFixtureAvi(folder.file("media/clip.avi"), FixtureCodec::Raw, 20, pattern);
    }

    // A shown extractor whose open dialog was answered with `fileName` (empty: cancelled).
    std::unique_ptr<TOKBottomDlg> showExtractor(const QString &fileName)
    {
        answerNext<QFileDialog>([fileName](QFileDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Open an AVI File");
            if (fileName.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(fileName);
            static_cast<QDialog *>(dialog)->accept();
        });
        auto dialog = std::make_unique<TOKBottomDlg>(&window);
        dialog->show();
        return dialog;
    }

    // Clicks "Extract Frames" with the range typed in; the save dialog that may follow is
    // answered with `chosenName` in the filter numbered `filterIndex` (1 GIF, 2 JPEG, 3 BMP),
    // or cancelled when the name is empty. The range message, when shown, is returned.
    QString extract(TOKBottomDlg &dialog, const QString &first, const QString &end,
                    const QString &chosenName = {}, int filterIndex = 3)
    {
        dialog.Edit1->setText(first);
        dialog.Edit2->setText(end);
        auto message = std::make_shared<QString>();
        answerModal([chosenName, filterIndex, message](QWidget *widget) {
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                *message = box->text();
                box->accept();
                return true;
            }
            auto *save = qobject_cast<QFileDialog *>(widget);
            if (!save)
                return false;
            if (chosenName.isEmpty()) {
                save->reject();
                return true;
            }
            save->selectNameFilter(save->nameFilters().value(filterIndex - 1));
            save->selectFile(chosenName);
            // A dialog shown again keeps the name typed before; the name is typed anew.
            save->findChild<QLineEdit *>("fileNameEdit")->setText(chosenName);
            static_cast<QDialog *>(save)->accept();
            return true;
        });
        dialog.Button1->click();
        return *message;
    }

    QStringList filesHere() const { return QDir(folder.path()).entryList(QDir::Files); }
    QStringList filesOut() const
    {
        return QDir(folder.file("out")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    TempFolder folder;
    const QString previousDirectory = QDir::currentPath();
    TForm5 window;
};

TEST_F(ExtractorTest, StartsWithTheControlsOfTheDialog)
{
    const auto dialog = showExtractor({});
    EXPECT_EQ(dialog->windowTitle(), "AVI Extractor");
    EXPECT_EQ(dialog->Button1->text(), "Extract Frames");
    EXPECT_EQ(dialog->Label1->text(), "   To   ");
    EXPECT_EQ(dialog->Edit1->text(), "0");
    EXPECT_EQ(dialog->Edit2->text(), "0");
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
    EXPECT_EQ(dialog->SaveImages->nameFilters(),
              QStringList({"CompuServe GIF Image (*.gif)", "Fichier image JPEG (*.jpg)",
                           "Bitmaps (*.bmp)"}));
}

TEST_F(ExtractorTest, CancelledOpenLeavesTheCaptureWindowHiddenAndTheTrackAtItsStart)
{
    const auto dialog = showExtractor({});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(dialog->Track->minimum(), 0);
    EXPECT_EQ(dialog->Track->maximum(), 10);
    EXPECT_EQ(dialog->Track->value(), 0);
}

TEST_F(ExtractorTest, OpenedFileShowsTheCaptureWindowAndSetsTheTrack)
{
    const QString avi = mediaFile();
    const auto dialog = showExtractor(avi);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Video_Player->FileName(), avi);
    EXPECT_EQ(dialog->Track->maximum(), 20);
    EXPECT_EQ(dialog->Track->value(), 0);
}

TEST_F(ExtractorTest, BothEditBoxesFollowTheTrackAndTheStepButtons)
{
    const auto dialog = showExtractor(mediaFile());
    TDCAVIPlayer *player = window.Video_Player;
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
    dialog->Btn_prev->click();
    expectFrame(6);
    EXPECT_TRUE(dialog->Btn_First->isEnabled());
    // ">>" goes to the track maximum, one past the last frame; the track follows the player
    // back to the last frame.
    dialog->Btn_Last->click();
    expectFrame(19);
    dialog->Btn_First->click();
    expectFrame(0);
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
    for (QPushButton *step :
         {dialog->Btn_First, dialog->Btn_prev, dialog->Btn_Next, dialog->Btn_Last})
        EXPECT_FALSE(step->isEnabled()) << step->text().toStdString();

    ASSERT_TRUE(processEventsUntil([&] { return player->Position() >= 3; }));
    dialog->Btn_Pause->click();
    EXPECT_FALSE(player->Active());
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
    EXPECT_EQ(player->Position(), 0);
    EXPECT_EQ(dialog->Track->value(), 0);
    EXPECT_EQ(dialog->Edit1->text(), "0");
}

TEST_F(ExtractorTest, RangesOutsideTheVideoAreRefusedWithTheRangeMessage)
{
    const auto dialog = showExtractor(mediaFile());
    const char *const ranges[][2] = {{"5", "5"}, {"6", "5"}, {"0", "21"}, {"-1", "3"}};
    for (const auto &range : ranges) {
        EXPECT_EQ(extract(*dialog, range[0], range[1]), rangeMessage)
            << range[0] << " to " << range[1];
    }
    EXPECT_EQ(filesHere(), QStringList());
}

TEST_F(ExtractorTest, TextThatIsNoIntegerIsRefusedWithTheConversionMessage)
{
    const auto dialog = showExtractor(mediaFile());
    // first, end, the text reported
    const char *const ranges[][3]
        = {{"abc", "5", "abc"}, {"0", "99999999999", "99999999999"}, {"", "3", ""}};
    for (const auto &range : ranges) {
        dialog->Edit1->setText(range[0]);
        dialog->Edit2->setText(range[1]);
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
    EXPECT_EQ(extract(*dialog, "9", "10", folder.file("out/clip"), 3), QString());
    EXPECT_EQ(filesHere(), QStringList({"Test0.bmp"}));
    EXPECT_EQ(filesOut(), QStringList({"clip_1.bmp"}));
    EXPECT_EQ(bgrBytes(QImage(folder.file("out/clip_1.bmp"))), ffmpegFrame(avi, 9));
    EXPECT_EQ(bgrBytes(QImage(folder.file("Test0.bmp"))), ffmpegFrame(avi, 9));
}

TEST_F(ExtractorTest, AnEndEqualToTheFrameCountReachesTheLastFrame)
{
    const QString avi = mediaFile();
    const auto dialog = showExtractor(avi);
    EXPECT_EQ(extract(*dialog, "18", "20", folder.file("out/end"), 3), QString());
    EXPECT_EQ(filesOut(), QStringList({"end_1.bmp", "end_2.bmp"}));
    EXPECT_EQ(bgrBytes(QImage(folder.file("out/end_2.bmp"))), ffmpegFrame(avi, 19));
}

TEST_F(ExtractorTest, CancelledSaveLeavesOnlyTheTestPictures)
{
    const QString avi = mediaFile();
    const auto dialog = showExtractor(avi);
    EXPECT_EQ(extract(*dialog, "4", "7"), QString());
    EXPECT_EQ(filesHere(), QStringList({"Test0.bmp", "Test1.bmp", "Test2.bmp"}));
    EXPECT_EQ(filesOut(), QStringList());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bgrBytes(QImage(QStringLiteral("Test%1.bmp").arg(i))), ffmpegFrame(avi, 4 + i));
}

struct FilterCase
{
    int filterIndex;
    const char *extension;
    double minimumPsnr; // 100: the frame exactly
};

TEST_F(ExtractorTest, EachSaveFilterWritesTheRangeInItsFormat)
{
    const QString avi = mediaFile(FixturePattern::Gradients);
    const auto dialog = showExtractor(avi);
    // Neighbouring frames differ at 20 to 30 dB.
    const FilterCase cases[] = {{1, "gif", 30}, {2, "jpg", 40}, {3, "bmp", 100}};
    for (const FilterCase &row : cases) {
        const QString base = folder.file(QStringLiteral("out/walk_%1").arg(row.extension));
        EXPECT_EQ(extract(*dialog, "10", "13", base, row.filterIndex), QString());
        for (int place = 1; place <= 3; ++place) {
            const QString written
                = QStringLiteral("%1_%2.%3").arg(base).arg(place).arg(row.extension);
            const QImage back(written);
            ASSERT_EQ(back.size(), QSize(64, 48))
                << written.toStdString() << " among " << filesOut().join(' ').toStdString();
            EXPECT_GE(vfwtest::psnr(bgrBytes(back), ffmpegFrame(avi, 9 + place)), row.minimumPsnr)
                << written.toStdString();
        }
    }
    EXPECT_EQ(filesOut().size(), 9) << filesOut().join(' ').toStdString();
}

TEST_F(ExtractorTest, TestPictureThatCannotBeCreatedEndsTheExtraction)
{
    const auto dialog = showExtractor(mediaFile());
    QDir(folder.path()).mkdir("Test1.bmp");
    dialog->Edit1->setText("2");
    dialog->Edit2->setText("5");
    try {
        dialog->Button1->click();
        ADD_FAILURE() << "extraction went on";
    } catch (const pictoreel::Error &error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file Test1.bmp");
    }
    EXPECT_EQ(filesHere(), QStringList({"Test0.bmp"}));
    EXPECT_EQ(filesOut(), QStringList());
}

TEST_F(ExtractorTest, SavedPictureThatCannotBeCreatedKeepsThoseBefore)
{
    const auto dialog = showExtractor(mediaFile());
    QDir(folder.path()).mkdir("out/clip_2.gif");
    try {
        extract(*dialog, "2", "5", folder.file("out/clip"), 1);
        ADD_FAILURE() << "saving went on";
    } catch (const pictoreel::Error &error) {
        EXPECT_EQ(QString(error.what()), "Cannot create file " + folder.file("out/clip_2.gif"));
    }
    EXPECT_EQ(filesOut(), QStringList({"clip_1.gif", "clip_2.gif"}));
    EXPECT_TRUE(QFileInfo(folder.file("out/clip_2.gif")).isDir());
}

TEST_F(ExtractorTest, FileThePlayerCannotOpenRefusesEveryRange)
{
    QFile notAvi(folder.file("media/text.avi"));
    ASSERT_TRUE(notAvi.open(QIODevice::WriteOnly));
    notAvi.write("not a video at all");
    notAvi.close();
    const auto dialog = showExtractor(notAvi.fileName());
    EXPECT_EQ(window.Video_Player->FrameCount(), 0);
    EXPECT_EQ(dialog->Track->maximum(), 0);
    EXPECT_EQ(extract(*dialog, "0", "1"), rangeMessage);
    EXPECT_EQ(filesHere(), QStringList());
}

TEST_F(ExtractorTest, ClosingTheCaptureWindowClosesTheDialogAsCancelled)
{
    const auto dialog = showExtractor(mediaFile());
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
    EXPECT_EQ(window.Video_Player->FileName(), avi);
    EXPECT_EQ(window.Video_Player->FrameCount(), 20);
}

} // namespace
