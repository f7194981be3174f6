#pragma once

#include "app/form1.h"
#include "tests/support/temp_folder.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

// A main window with a folder of picture files, driven as a user would.
class MainWindowTest : public testing::Test
{
protected:
    MainWindowTest();

    // Writes a one-colour picture file; the extension chooses the format.
    QString writePicture(const QString &name, QSize size, QColor colour);
    // Writes an animated GIF with one frame per colour.
    QString writeAnimation(const QString &name, QSize size, const std::vector<QColor> &colours);
    // "Add Images" with these files of the folder chosen in its dialog.
    void addThroughDialog(const QStringList &names);
    // Adds red.bmp (32 x 24), green.jpg (48 x 32) and blue.bmp (40 x 30), in that order.
    void addRedGreenBlue();
    // Types a count and presses "Repetition" for the entry made current.
    void setCount(int entry, const QString &text);
    // Selects exactly these entries as a user would with Ctrl+click; the last is current.
    void selectEntries(const std::vector<int> &entries);
    QStringList entryNames() const;
    // The answer of the error box that comes up while command runs ("" when none came).
    QString errorBoxDuring(const std::function<void()> &command);

    TempFolder folder;
    TForm1 form;
};

// Answers the dialogs of "Create AVI" as a user would, whenever they come up while it lives:
// the save dialog with a name, the compression dialog with a compressor. Runs that fail before
// asking need no answer.
class CreateAviAnswers
{
public:
    explicit CreateAviAnswers(const QString &chosenName,
                              const QString &compressor
                              = QStringLiteral("Full Frames (Uncompressed)"));

    int saveDialogs = 0;
    // Called when the save dialog comes up, before it is answered.
    std::function<void()> onSaveDialog;

private:
    QTimer timer;
};

// The colour in the middle of a picture.
QColor middleColour(const QImage &picture);
