/*
 * Drives the properties dialog as a user would and checks which settings come out. Many tests go
 * through editProperties, which copies the settings, queues a handler for the dialog, lets
 * EditProperties show it and returns the changed copy with the reported errors; the handler must
 * close the dialog for that call to return. A few tests build TFrm_Prop directly when they need
 * focus or single clicks without a modal loop. Several compare whole ProprietesAvi values, so an
 * unintended change in another field also fails.
 */
#include "dialogs/custom_open_dialog.h"
#include "dialogs/deflicker_box.h"
#include "dialogs/frm_prop.h"
#include "dialogs/motion_settings.h"
#include "dialogs/sound_list_box.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/temp_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using compose::ProprietesAvi;

// Opens the dialog through EditProperties, lets answer act on it as the user, and returns
// the settings handed back with the error messages reported on the way.
struct Outcome
{
    ProprietesAvi settings;
    QStringList errors;
};

// Takes the settings by value, so the caller's own copy stays untouched and can be compared with
// the result. The check on answered matters because expectations inside the handler would
// otherwise be skipped unnoticed if the dialog never opened.
Outcome editProperties(ProprietesAvi settings, std::function<void(TFrm_Prop *)> answer)
{
    QStringList errors;
    DialogAnswers answers;
    answers.expect<TFrm_Prop>(std::move(answer));
    EditProperties(settings, [&](const QString &message) { errors.append(message); });
    EXPECT_TRUE(answers.answered());
    return {settings, errors};
}

// Only the size is set; the other fields keep the defaults of ProprietesAvi, among them the 24
// frames per second that the opening and closing tests expect.
ProprietesAvi someSettings()
{
    ProprietesAvi settings;
    settings.AviWidth = 320;
    settings.AviHeight = 240;
    return settings;
}

TEST(PropertiesDialog, FirstOpeningShowsTheStartValues)
{
    editProperties(someSettings(), [](TFrm_Prop *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Properties"));
        // At least the designed size, larger when the font needs it.
        EXPECT_GE(dialog->width(), 524);
        EXPECT_GE(dialog->height(), 299);
        EXPECT_EQ(dialog->FPs->text(), QStringLiteral("24"));
        EXPECT_EQ(dialog->Wid->text(), QStringLiteral("320"));
        EXPECT_EQ(dialog->Heig->text(), QStringLiteral("240"));
        EXPECT_EQ(dialog->Wave->text(), QString());
        EXPECT_EQ(dialog->Choix->currentText(), QStringLiteral("24bit"));
        EXPECT_TRUE(dialog->Stret->isChecked());
        EXPECT_FALSE(dialog->AllF->isChecked());
        EXPECT_FALSE(dialog->Edit1->isEnabled());
        EXPECT_EQ(dialog->Edit1->text(), QString());
        // The dialog's own focusWidget is asked, so the result does not depend on the window being
        // active.
        EXPECT_EQ(dialog->focusWidget(), dialog->FPs);
        EXPECT_EQ(dialog->CancelBtn->text(), QStringLiteral("Annuler"));
        dialog->reject();
    });
}

TEST(PropertiesDialog, TabRunsFromOkToTheBrowseButton)
{
    ProprietesAvi settings = someSettings();
    settings.AllSame = true; // so that the common count field takes part
    settings.WaveFile = QStringLiteral("sound.wav"); // so that "Match the sound's length" does
    TFrm_Prop dialog(settings, {});
    dialog.show();
    // Without an active window QApplication::focusWidget would be null, and the key clicks below
    // need a receiver.
    QApplication::setActiveWindow(&dialog);
    dialog.OKBtn->setFocus();
    // The sound list (empty, so Remove, Up and Down are off) sits before the buttons.
    const std::vector<QWidget *> order
        = {dialog.FPs, dialog.Wave, dialog.Wid, dialog.Heig, dialog.Choix, dialog.AllF,
           dialog.Edit1, dialog.Stret, dialog.KeepProp, dialog.GifTiming, dialog.MatchSound,
           dialog.Deflicker, dialog.KeepSize, dialog.Sounds->SoundList, dialog.Sounds->SoundAdd,
           dialog.Sounds->SoundEnd, dialog.Sounds->FadeIn, dialog.Sounds->FadeOut,
           // Strength and length are off without a motion
           // and a transition.
           dialog.Motion->MotionChoice, dialog.Motion->TransitionChoice, dialog.CancelBtn,
           dialog.Button1, dialog.OKBtn};
    // Focus starts on OK, so the first Tab wraps round to FPs, and the last expected widget is OK
    // again, which closes the ring. Each key goes to whatever has the focus now, so one wrong stop
    // can shift the later ones too.
    for (QWidget *expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        // An editable list keeps the focus in its own line edit.
        if (focused && focused->parentWidget() == dialog.Choix)
            focused = dialog.Choix;
        EXPECT_EQ(focused, expected) << expected->objectName().toStdString();
    }
}

TEST(PropertiesDialog, CommonCountFieldFollowsTheCheckBox)
{
    TFrm_Prop dialog(someSettings(), {});
    dialog.show();
    // Near the left edge the click hits the box itself; the default spot, the centre of the
    // widget, can lie to the right of a short caption and miss.
    QTest::mouseClick(dialog.AllF, Qt::LeftButton, {}, QPoint(5, dialog.AllF->height() / 2));
    EXPECT_TRUE(dialog.Edit1->isEnabled());
    EXPECT_FALSE(dialog.Edit1->isReadOnly());
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit1);

    QTest::mouseClick(dialog.AllF, Qt::LeftButton, {}, QPoint(5, dialog.AllF->height() / 2));
    EXPECT_FALSE(dialog.Edit1->isEnabled());
    EXPECT_EQ(dialog.Edit1->text(), QString());

    QTest::mouseClick(dialog.Stret, Qt::LeftButton, {}, QPoint(5, dialog.Stret->height() / 2));
    EXPECT_EQ(dialog.focusWidget(), dialog.FPs);
}

TEST(PropertiesDialog, OpensOnTheCommonCountWithStretchOff)
{
    ProprietesAvi settings = someSettings();
    settings.AllSame = true;
    settings.SameCount = 5;
    settings.StretchToFrame = false;
    settings.PixelBits = 8;
    editProperties(settings, [](TFrm_Prop *dialog) {
        EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("5"));
        EXPECT_TRUE(dialog->Edit1->isEnabled());
        EXPECT_FALSE(dialog->Edit1->isReadOnly());
        EXPECT_EQ(dialog->focusWidget(), dialog->Edit1);
        EXPECT_EQ(dialog->Choix->currentText(), QStringLiteral("8bit"));
        dialog->reject();
    });
}

TEST(PropertiesDialog, UnknownDepthPicksNothing)
{
    ProprietesAvi settings = someSettings();
    // The list has no entry for 16 bits. Nothing is then selected, and OK keeps the recorded 16
    // instead of replacing it with some listed depth.
    settings.PixelBits = 16;
    const Outcome outcome = editProperties(settings, [](TFrm_Prop *dialog) {
        EXPECT_EQ(dialog->Choix->currentIndex(), -1);
        EXPECT_EQ(dialog->Choix->currentText(), QString());
        dialog->OKBtn->click();
    });
    EXPECT_EQ(outcome.settings.PixelBits, 16);
}

TEST(PropertiesDialog, OkReadsEveryField)
{
    const Outcome outcome = editProperties(someSettings(), [](TFrm_Prop *dialog) {
        // Numbers are taken without a range check: -5, 0 and 99999 come back unchanged, and the
        // wave path need not exist.
        dialog->FPs->setText(QStringLiteral("-5"));
        dialog->Wid->setText(QStringLiteral("0"));
        dialog->Heig->setText(QStringLiteral("99999"));
        dialog->Wave->setText(QStringLiteral("/no/such/sound.wav"));
        dialog->AllF->click();
        // This has to follow the click on AllF, because ticking the box puts 1 into the field and
        // would overwrite the 7.
        dialog->Edit1->setText(QStringLiteral("7"));
        dialog->Stret->click();
        dialog->Choix->setCurrentIndex(0);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    ProprietesAvi expected;
    expected.FramesPerSecond = -5;
    expected.AviWidth = 0;
    expected.AviHeight = 99999;
    expected.WaveFile = QStringLiteral("/no/such/sound.wav");
    expected.AllSame = true;
    expected.SameCount = 7;
    expected.StretchToFrame = false;
    expected.PixelBits = 1;
    EXPECT_EQ(outcome.settings, expected);
    EXPECT_TRUE(outcome.errors.isEmpty());
}

TEST(PropertiesDialog, TimingChoicesAreOffAtFirstAndReadByOk)
{
    const Outcome outcome = editProperties(someSettings(), [](TFrm_Prop *dialog) {
        EXPECT_EQ(dialog->GifTiming->text(), QStringLiteral("GIF frames keep their own timing"));
        EXPECT_EQ(dialog->MatchSound->text(), QStringLiteral("Match the sound's length"));
        EXPECT_FALSE(dialog->GifTiming->isChecked());
        EXPECT_FALSE(dialog->MatchSound->isChecked());
        // Matching the sound needs a sound.
        EXPECT_FALSE(dialog->MatchSound->isEnabled());
        // The text alone enables MatchSound; the test creates no such file.
        dialog->Wave->setText(QStringLiteral("/music/song.wav"));
        EXPECT_TRUE(dialog->MatchSound->isEnabled());
        dialog->GifTiming->click();
        dialog->MatchSound->click();
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(outcome.settings.GifOwnTiming);
    EXPECT_TRUE(outcome.settings.MatchSoundLength);

    // The other direction: recorded choices are shown ticked, and a change followed by reject
    // leaves the settings equal to what went in.
    ProprietesAvi settings = someSettings();
    settings.GifOwnTiming = true;
    settings.MatchSoundLength = true;
    settings.WaveFile = QStringLiteral("/music/song.wav");
    const Outcome unchanged = editProperties(settings, [](TFrm_Prop *dialog) {
        EXPECT_TRUE(dialog->GifTiming->isChecked());
        EXPECT_TRUE(dialog->MatchSound->isChecked());
        EXPECT_TRUE(dialog->MatchSound->isEnabled());
        dialog->GifTiming->click();
        dialog->reject();
    });
    EXPECT_EQ(unchanged.settings, settings);
}

TEST(PropertiesDialog, TextTypedIntoTheDepthListKeepsTheDepth)
{
    ProprietesAvi settings = someSettings();
    settings.PixelBits = 4;
    const Outcome outcome = editProperties(settings, [](TFrm_Prop *dialog) {
        // Typed text does not select a row. As 12bit matches none of the depths, OK leaves the 4
        // as it was.
        dialog->Choix->setEditText(QStringLiteral("12bit"));
        dialog->OKBtn->click();
    });
    EXPECT_EQ(outcome.settings.PixelBits, 4);
}

// text is the entry as the list shows it; mode is the value OK has to store for it.
struct ProportionsCase
{
    const char *text;
    compose::KeepProportions mode;
};

class PropertiesProportions : public testing::TestWithParam<ProportionsCase>
{
};

// Each entry of the list stands for its mode both ways: OK saves the chosen one, and the
// dialog opens on the recorded one.
TEST_P(PropertiesProportions, EachEntryIsItsMode)
{
    const ProportionsCase &row = GetParam();
    const Outcome chosen = editProperties(someSettings(), [&](TFrm_Prop *dialog) {
        EXPECT_EQ(dialog->KeepProp->currentText(), QStringLiteral("No"));
        dialog->KeepProp->setCurrentIndex(dialog->KeepProp->findText(QLatin1String(row.text)));
        dialog->OKBtn->click();
    });
    ProprietesAvi expected = someSettings();
    expected.Proportions = row.mode;
    EXPECT_EQ(chosen.settings, expected);

    // The expected settings of the first half become the input of the second, so the same entry is
    // checked on the way back in.
    editProperties(expected, [&](TFrm_Prop *dialog) {
        EXPECT_EQ(dialog->KeepProp->currentText(), QLatin1String(row.text));
        dialog->reject();
    });
}

INSTANTIATE_TEST_SUITE_P(Entries, PropertiesProportions,
                         testing::Values(ProportionsCase {"No", compose::KeepProportions::No},
                                         ProportionsCase {"Bars", compose::KeepProportions::Bars},
                                         ProportionsCase {"Blurred bars",
                                                          compose::KeepProportions::BlurredBars},
                                         ProportionsCase {"Crop", compose::KeepProportions::Crop}),
                         [](const auto &info) {
                             // Test names may not contain spaces, so "Blurred bars" becomes
                             // Blurredbars.
                             std::string name = info.param.text;
                             std::erase(name, ' ');
                             return name;
                         });

TEST(PropertiesDialog, KeepProportionsFollowsStretchAndCancelKeepsIt)
{
    ProprietesAvi settings = someSettings();
    settings.StretchToFrame = false;
    settings.Proportions = compose::KeepProportions::Crop;
    const Outcome outcome = editProperties(settings, [](TFrm_Prop *dialog) {
        EXPECT_EQ(dialog->KeepProp->count(), 4);
        EXPECT_EQ(dialog->KeepProp->currentText(), QStringLiteral("Crop"));
        EXPECT_FALSE(dialog->KeepProp->isEnabled());
        QTest::mouseClick(dialog->Stret, Qt::LeftButton, {},
                          QPoint(5, dialog->Stret->height() / 2));
        EXPECT_TRUE(dialog->KeepProp->isEnabled());
        QTest::mouseClick(dialog->Stret, Qt::LeftButton, {},
                          QPoint(5, dialog->Stret->height() / 2));
        EXPECT_FALSE(dialog->KeepProp->isEnabled());
        // Stretch began off and has been switched on and off again, so this click leaves it on.
        // Together with the row set next in KeepProp, the dialog then holds choices that Cancel
        // has to drop.
        dialog->Stret->click();
        dialog->KeepProp->setCurrentIndex(1);
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(outcome.settings, settings);
}

// One unreadable field: type fills in the dialog, expectedChange applies to the old settings what
// was read before the failure, and message is the one error expected.
struct InvalidCase
{
    const char *name;
    std::function<void(TFrm_Prop *)> type;
    std::function<void(ProprietesAvi &)> expectedChange;
    const char *message;
};

class PropertiesInvalidNumber : public testing::TestWithParam<InvalidCase>
{
};

// Reading stops at the first field that holds no integer: the fields before it keep their
// new values, the later ones their old values, and the dialog closes all the same.
TEST_P(PropertiesInvalidNumber, KeepsWhatWasReadBeforeTheField)
{
    const InvalidCase &row = GetParam();
    ProprietesAvi before = someSettings();
    before.WaveFile = QStringLiteral("old.wav");
    const Outcome outcome = editProperties(before, [&](TFrm_Prop *dialog) {
        // The wave name and the stretch choice are changed in every case. Whether the new name
        // survives shows how far the reading got, while the stretch choice is expected to stay old
        // throughout, as it is read after the last number.
        dialog->Wave->setText(QStringLiteral("new.wav"));
        dialog->Stret->click();
        row.type(dialog);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    });
    ProprietesAvi expected = before;
    row.expectedChange(expected);
    EXPECT_EQ(outcome.settings, expected);
    EXPECT_EQ(outcome.errors, QStringList {QLatin1String(row.message)});
}

// The rows fix the reading order: frame rate, width, height, then the AllF box and the wave name,
// then the common count. In the Width row the rate 30 is stored, 'wide' stops the reading and the
// width stays 320. In the SameCount row the height 48, the ticked box and new.wav are kept while
// SameCount does not change.
INSTANTIATE_TEST_SUITE_P(
    Fields, PropertiesInvalidNumber,
    testing::Values(InvalidCase {"FramesPerSecond", [](TFrm_Prop *d) { d->FPs->setText("abc"); },
                                 [](ProprietesAvi &) {}, "'abc' is not a valid integer value"},
                    InvalidCase {"Width",
                                 [](TFrm_Prop *d) {
                                     d->FPs->setText("30");
                                     d->Wid->setText("wide");
                                 },
                                 [](ProprietesAvi &s) { s.FramesPerSecond = 30; },
                                 "'wide' is not a valid integer value"},
                    InvalidCase {"Height",
                                 [](TFrm_Prop *d) {
                                     d->Wid->setText("64");
                                     d->Heig->setText("");
                                 },
                                 [](ProprietesAvi &s) { s.AviWidth = 64; },
                                 "'' is not a valid integer value"},
                    InvalidCase {"SameCount",
                                 [](TFrm_Prop *d) {
                                     d->Heig->setText("48");
                                     d->AllF->click();
                                     // Ticking AllF first enables the field and fills it, so the x
                                     // must be typed last.
                                     d->Edit1->setText("x");
                                 },
                                 [](ProprietesAvi &s) {
                                     s.AviHeight = 48;
                                     s.AllSame = true;
                                     s.WaveFile = QStringLiteral("new.wav");
                                 },
                                 "'x' is not a valid integer value"}),
    [](const auto &info) { return std::string(info.param.name); });

// framesPerSecond is the value expected afterwards: 12 if this way of closing stores the field, 24
// if it discards it.
struct ClosingCase
{
    const char *name;
    std::function<void(TFrm_Prop *)> close;
    std::int32_t framesPerSecond;
};

class PropertiesClosing : public testing::TestWithParam<ClosingCase>
{
};

TEST_P(PropertiesClosing, OnlyOkChangesTheSettings)
{
    const Outcome outcome = editProperties(someSettings(), [&](TFrm_Prop *dialog) {
        dialog->FPs->setText(QStringLiteral("12"));
        GetParam().close(dialog);
    });
    EXPECT_EQ(outcome.settings.FramesPerSecond, GetParam().framesPerSecond);
}

// Enter is pressed in the height field and Escape in the width field, so the keys are shown to
// work from inside an entry field, not just with a button focused.
INSTANTIATE_TEST_SUITE_P(
    Ways, PropertiesClosing,
    testing::Values(
        ClosingCase {"Enter", [](TFrm_Prop *d) { QTest::keyClick(d->Heig, Qt::Key_Return); }, 12},
        ClosingCase {"Annuler",
                     [](TFrm_Prop *d) { QTest::mouseClick(d->CancelBtn, Qt::LeftButton); }, 24},
        ClosingCase {"Escape", [](TFrm_Prop *d) { QTest::keyClick(d->Wid, Qt::Key_Escape); }, 24},
        ClosingCase {"CloseBox", [](TFrm_Prop *d) { d->close(); }, 24}),
    [](const auto &info) { return std::string(info.param.name); });

// The parameter is true for a double click in the Wave field and false for the browse button; both
// have to open the same file dialog.
class PropertiesWaveChoice : public testing::TestWithParam<bool>
{
};

TEST_P(PropertiesWaveChoice, OpenDialogPutsTheFullNameIntoTheField)
{
    TempFolder folder;
    QFile wave(folder.file(QStringLiteral("voice.wav")));
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    wave.close();
    const bool byDoubleClick = GetParam();

    DialogAnswers answers;
    // The handlers are nested in time. The first one's click opens the file dialog, the second one
    // answers it before that click returns, and so the next check in the first already sees the
    // chosen path. Both must be queued before EditProperties starts.
    answers
        .expect<TFrm_Prop>([&](TFrm_Prop *dialog) {
            if (byDoubleClick)
                QTest::mouseDClick(dialog->Wave, Qt::LeftButton);
            else
                QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            EXPECT_EQ(dialog->Wave->text(), folder.file(QStringLiteral("voice.wav")));
            dialog->OKBtn->click();
        })
        .expect<TCustomOpenDialog>([&](TCustomOpenDialog *open) {
            EXPECT_EQ(open->windowTitle(), QStringLiteral("Choose a wave file"));
            EXPECT_EQ(open->nameFilters(),
                      (QStringList {QStringLiteral("Wave files (*.wav)"),
                                    QStringLiteral("All files (*.*)")}));
            acceptFiles(open, {folder.file(QStringLiteral("voice.wav"))});
        });
    ProprietesAvi settings = someSettings();
    // This run should report no errors, so a message is turned into a test failure.
    EditProperties(settings,
                   [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(settings.WaveFile, folder.file(QStringLiteral("voice.wav")));
}

INSTANTIATE_TEST_SUITE_P(Ways, PropertiesWaveChoice, testing::Values(false, true),
                         [](const auto &info) {
                             return std::string(info.param ? "DoubleClick" : "BrowseButton");
                         });

} // namespace

TEST(PropertiesDialog, DeflickerBoxSetsTheStrength)
{
    // before is the recorded strength, checked the state the user leaves the box in, and after the
    // strength OK stores.
    struct Row
    {
        double before;
        bool checked;
        double after;
    };
    // A strength from elsewhere stays while the box stays checked; checking it means in full.
    const Row rows[] = {{0, true, 1.0}, {0.4, true, 0.4}, {0.4, false, 0}, {0, false, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.before) + (row.checked ? " checked" : " unchecked"));
        ProprietesAvi settings = someSettings();
        settings.Deflicker = row.before;
        // No modal loop is needed: the box is set and OKBtnClick called directly, then the
        // dialog's own settings are read.
        TFrm_Prop dialog(settings, {});
        EXPECT_EQ(dialog.Deflicker->isChecked(), row.before > 0);
        EXPECT_EQ(dialog.findChild<QCheckBox *>(QStringLiteral("Deflicker")), dialog.Deflicker);
        // setChecked signals a change only if the state differs. With 0.4 the box opens ticked, so
        // ticking it again does nothing and 0.4 stays; with 0 it goes from clear to ticked and the
        // strength becomes 1.
        dialog.Deflicker->setChecked(row.checked);
        dialog.OKBtnClick();
        EXPECT_DOUBLE_EQ(dialog.settings().Deflicker, row.after);
    }
}
