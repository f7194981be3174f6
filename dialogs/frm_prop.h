#pragma once

#include "compose/avi_settings.h"

#include <QDialog>
#include <functional>

class DeflickerBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class MotionSettings;
class SoundListBox;
class TCustomOpenDialog;

namespace dialogs {
// Shows a failure message in the application's error box.
using ErrorReporter = std::function<void(const QString &message)>;
} // namespace dialogs

// The properties dialog: edits its own copy of the project settings. Only OK (or Enter)
// changes the copy; every other way out leaves it as it was received.
class TFrm_Prop : public QDialog
{
    Q_OBJECT

public:
    TFrm_Prop(const compose::ProprietesAvi &settings, dialogs::ErrorReporter reportError);

    const compose::ProprietesAvi &settings() const { return record; }

    // Puts the record's values into the controls.
    void LoadControls();

    void AllFClick();
    void StretClick();
    void Button1Click(); // "...": chooses the sound file
    void OKBtnClick();

    QLineEdit *FPs; // frames per second
    QLineEdit *Wave; // the sound file; empty for none
    QPushButton *Button1; // "...": chooses the sound file
    QLineEdit *Wid; // frame width
    QLineEdit *Heig; // frame height
    QComboBox *Choix; // pixel format: 1, 4, 8 or 24 bits
    QCheckBox *AllF; // every picture the same number of times
    QLineEdit *Edit1; // that number of times
    QCheckBox *Stret; // stretch the pictures to the frame
    QComboBox *KeepProp; // "Keep proportions", while Stretch is checked
    QCheckBox *GifTiming; // "GIF frames keep their own timing"
    QCheckBox *MatchSound; // "Match the sound's length", while a sound file is named
    QCheckBox *KeepSize; // "Keep this frame size": Width and Height stay as typed
    DeflickerBox *Deflicker;
    MotionSettings *Motion; // how every picture moves and passes to the next
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    TCustomOpenDialog *Open; // the sound file chooser
    SoundListBox *Sounds; // the files after the wave file, the sound's end and fades
    QScrollArea *SettingsScroll; // everything above the buttons

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void fitToScreen();
    void connectControls();
    void readFields();
    std::int32_t readInteger(const QLineEdit *field) const;

    compose::ProprietesAvi record;
    dialogs::ErrorReporter reportError;
};

// Opens the properties dialog on the settings and returns when it has closed, by any means,
// with the settings handed back: changed by OK, unchanged otherwise. A number field that
// holds no integer is reported through reportError; the fields read before it keep their
// new values.
void EditProperties(compose::ProprietesAvi &settings, const dialogs::ErrorReporter &reportError);
