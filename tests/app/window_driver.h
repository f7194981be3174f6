#pragma once

#include "app/form1.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/temp_folder.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <gtest/gtest.h>

class TFrm_Prop;

// A main window with a folder of picture files, driven as a user would.
class MainWindowTest : public testing::Test
{
protected:
    MainWindowTest();

    // Writes a one-colour picture file; the extension chooses the format.
    QString writePicture(const QString &name, QSize size, QColor colour);
    // Writes an animated GIF with one frame per colour.
    QString writeAnimation(const QString &name, QSize size, const std::vector<QColor> &colours);
    // Expects the "Add Images" dialog, answered with these files of the folder.
    void expectAddImages(const QStringList &names);
    // "Add Images" with these files of the folder chosen in its dialog.
    void addThroughDialog(const QStringList &names);
    // Expects the dialogs of "Create AVI": the save dialog answered with `chosenName` (after
    // `onSaveDialog`, when given, has looked at the window), then unless `compressor` is empty
    // the compression dialog with that compressor chosen.
    void expectCreateAvi(const QString &chosenName,
                         const QString &compressor = QStringLiteral("Full Frames (Uncompressed)"),
                         const std::function<void()> &onSaveDialog = {});
    // Presses keys on the window with the focus in `focus`, expecting the modal windows they
    // open (by object name, in the order they are shown), each of which is cancelled. A
    // shortcut runs its command before the key press returns.
    void pressExpecting(QWidget *focus, const QKeySequence &keys, const QStringList &windows);
    // Opens the properties dialog with its button, lets `edit` fill it and presses OK.
    void editProperties(const std::function<void(TFrm_Prop *)> &edit);
    // Expects the error box; its text is kept in *text.
    void expectErrorBox(QString *text);
    // Adds red.bmp (32 x 24), green.jpg (48 x 32) and blue.bmp (40 x 30), in that order.
    void addRedGreenBlue();
    // Types a count and presses "Repetition" for the entry made current.
    void setCount(int entry, const QString &text);
    // Selects exactly these entries as a user would with Ctrl+click; the last is current.
    void selectEntries(const std::vector<int> &entries);
    QStringList entryNames() const;
    // The text of the error box that comes up while command runs, after the dialogs already
    // expected.
    QString errorBoxDuring(const std::function<void()> &command);

    TempFolder folder;
    // Any modal dialog that a test does not expect fails it.
    DialogAnswers answers;
    TForm1 form;
};

// The colour in the middle of a picture.
QColor middleColour(const QImage &picture);
