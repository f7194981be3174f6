/*
 * Exercises the sound list both inside the properties dialog and as a widget of its own. Through
 * the dialog, EditProperties fills the widgets from the settings, a registered answer edits them,
 * and OK or Cancel decides whether the settings change. The standalone test calls load and store
 * itself around a click on Add, which opens a file dialog that a second kind of answer completes.
 */
#include "dialogs/frm_prop.h"
#include "dialogs/sound_list_box.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/temp_folder.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns the row texts from top to bottom, so that moves show up in comparisons.
QStringList listed(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

// The properties dialog shows the sound list and its end and fades, edits them with Add,
// Remove, Up and Down, and hands them back on OK.
TEST(SoundListBox, ThePropertiesDialogEditsTheSoundList)
{
    compose::ProprietesAvi settings;
    settings.AviWidth = 320;
    settings.AviHeight = 240;
    settings.WaveFile = QStringLiteral("first.wav");
    settings.SoundFiles = {QStringLiteral("a.mp3"), QStringLiteral("b.flac")};
    settings.SoundEnd = media::SoundEnd::Loop;
    settings.FadeOutSeconds = 2.5;

    DialogAnswers answers;
    answers.expect<TFrm_Prop>([&](TFrm_Prop *dialog) {
        SoundListBox *box = dialog->Sounds;
        // The settings are captured by reference, so they must still hold the old list while the
        // dialog is open.
        EXPECT_EQ(listed(box->SoundList), settings.SoundFiles);
        // The position in the box is tied to the enum: index 3 is Loop here, and index 2 comes
        // back as Cut below. Reordering the entries breaks both checks.
        EXPECT_EQ(box->SoundEnd->currentIndex(), 3);
        EXPECT_DOUBLE_EQ(box->FadeOut->value(), 2.5);
        EXPECT_FALSE(box->SoundUp->isEnabled()); // nothing chosen yet

        box->SoundList->setCurrentRow(0);
        EXPECT_FALSE(box->SoundUp->isEnabled());
        // Moving a.mp3 down gives b.flac, a.mp3 and the selection goes with it to the last row.
        // That is why Down is then disabled and Remove takes a.mp3 rather than b.flac.
        QTest::mouseClick(box->SoundDown, Qt::LeftButton);
        EXPECT_EQ(listed(box->SoundList), (QStringList {"b.flac", "a.mp3"}));
        EXPECT_FALSE(box->SoundDown->isEnabled());
        QTest::mouseClick(box->SoundRemove, Qt::LeftButton);
        EXPECT_EQ(listed(box->SoundList), QStringList {"b.flac"});
        box->SoundEnd->setCurrentIndex(2);
        box->FadeIn->setValue(1);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    EditProperties(settings,
                   [](const QString &message) { ADD_FAILURE() << message.toStdString(); });

    // The wave file is held apart from the list, so editing the list must not touch it.
    EXPECT_EQ(settings.WaveFile, QStringLiteral("first.wav"));
    EXPECT_EQ(settings.SoundFiles, QStringList {"b.flac"});
    EXPECT_EQ(settings.SoundEnd, media::SoundEnd::Cut);
    EXPECT_DOUBLE_EQ(settings.FadeInSeconds, 1.0);
    EXPECT_DOUBLE_EQ(settings.FadeOutSeconds, 2.5);
}

// Add appends the files chosen in its file dialog and picks the last one.
TEST(SoundListBox, AddAppendsTheChosenFiles)
{
    TempFolder folder;
    const QString added = folder.file(QStringLiteral("added.mp3"));
    // Creates an empty file so that the chooser has an existing one to accept; the temporary QFile
    // closes it at the end of the statement.
    QFile(added).open(QIODevice::WriteOnly);
    compose::ProprietesAvi settings;
    settings.SoundFiles = {QStringLiteral("a.mp3")};
    SoundListBox box;
    box.load(settings);
    box.show();
    DialogAnswers answers;
    // Registered before the click on Add, since the file dialog opens during that click.
    answers.expect<QFileDialog>([added](QFileDialog *chooser) {
        EXPECT_EQ(chooser->objectName(), QStringLiteral("SoundOpen"));
        acceptFiles(chooser, {added});
    });
    QTest::mouseClick(box.SoundAdd, Qt::LeftButton);
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(listed(box.SoundList), (QStringList {"a.mp3", added}));
    EXPECT_EQ(box.SoundList->currentRow(), 1);
    // Up is enabled because the added file is selected at row 1, with a.mp3 above it.
    EXPECT_TRUE(box.SoundUp->isEnabled());
    box.store(settings);
    EXPECT_EQ(settings.SoundFiles, (QStringList {"a.mp3", added}));
}

// Cancel leaves the list as it was.
TEST(SoundListBox, CancelKeepsTheList)
{
    compose::ProprietesAvi settings;
    settings.SoundFiles = {QStringLiteral("a.mp3")};
    DialogAnswers answers;
    answers.expect<TFrm_Prop>([](TFrm_Prop *dialog) {
        // Both the list and the end choice are changed before Cancel, so a dialog that wrote its
        // edits straight into the settings would fail below.
        dialog->Sounds->SoundList->clear();
        dialog->Sounds->SoundEnd->setCurrentIndex(1);
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    EditProperties(settings, [](const QString &) {});
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(settings.SoundFiles, QStringList {"a.mp3"});
    EXPECT_FALSE(settings.SoundEnd.has_value());
}

} // namespace
