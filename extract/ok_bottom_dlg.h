#pragma once

#include "extract/frame_files.h"

#include <QDialog>
#include <QImage>

#include <vector>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStatusBar;
class QToolBar;
class QWidget;
class TDCAVIPlayer;
class TForm5;

// The AVI extractor: opens an AVI file in the frame capture window's player when shown,
// plays or steps through it, and saves a range of its frames as numbered picture files.
// Every grabbed frame is also left as Test<i>.bmp in the current directory.
class TOKBottomDlg : public QDialog
{
    Q_OBJECT

public:
    // Works on the capture window, which must outlive the dialog.
    explicit TOKBottomDlg(TForm5 *captureWindow, QWidget *parent = nullptr);
    ~TOKBottomDlg() override;

    QToolBar *ToolBar1; // the range fields and the player buttons
    QPushButton *Button1; // "Extract Frames"
    QLineEdit *Edit1; // first frame of the range
    QLabel *Label1; // "To"
    QLineEdit *Edit2; // end of the range: the first frame not extracted
    QLabel *RangeNote; // " (not extracted)": what the end of the range means
    QToolBar *ChoiceBar; // which frames of the range are saved
    QLabel *Label_Every; // "Save every"
    QLineEdit *Edit_Every; // every Nth frame of the range, 1 for all
    QCheckBox *CheckBox_Scenes; // only the first frame of each scene
    QLabel *Label2; // blank spacer
    QPushButton *Btn_First;
    QPushButton *Btn_prev;
    QPushButton *Btn_Stop;
    QPushButton *Btn_Pause;
    QPushButton *Btn_Play;
    QPushButton *Btn_Next;
    QPushButton *Btn_Last;
    QWidget *Panel_Control; // holds Track
    QSlider *Track; // the current frame
    QWidget *Panel_Boutons; // holds OK and Cancel
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QStatusBar *StatusLine; // notes about the open video
    QFileDialog *openAVI; // chooses the AVI file
    QFileDialog *SaveImages;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void connectControls();

    void FormShow();
    void TrackChange();
    void Btn_PlayClick();
    void Btn_PauseClick();
    void Btn_StopClick();
    void Btn_prevClick();
    void Btn_FirstClick();
    void Btn_NextClick();
    void Btn_LastClick();
    void Button1Click(); // "Extract Frames"
    void CaptureWindowHidden();

    void UpdateButtons();
    // Steps 1 to 3 of UpdateButtons: the enabled states, without moving the track.
    void updateButtonStates();
    // While the dialog's own playback runs, the track follows the frame shown.
    void followPlayback(int frame);
    void PlaybackStopped();
    void PlaysWithoutSound(const QString &reason);
    // The frames of the range the choice names: every Nth, or the first of each scene.
    bool grabChosenFrames(int first, int end);
    void keepGrabbed(int frame, const QImage &picture);
    void saveFrames(FrameFileFormat format);
    void SaveFramesAsGif() { saveFrames(FrameFileFormat::Gif); }
    void SaveFramesAsJpeg() { saveFrames(FrameFileFormat::Jpeg); }
    void SaveFramesAsBmp() { saveFrames(FrameFileFormat::Bmp); }
    void SaveFramesAsPng() { saveFrames(FrameFileFormat::Png); }
    void SaveFramesAsAnimatedGif();

    TForm5 *captureWindow;
    TDCAVIPlayer *player;
    std::vector<QImage> grabbedPictures;
    std::vector<int> grabbedFrames; // the frame number of each grabbed picture
    bool following = false; // a playback started with "Play" is running
    // A video was opened when the dialog was shown; without one nothing can be played,
    // stepped through or extracted.
    bool videoOpen = false;
    bool toldWithoutSound = false; // said once for the open video
};
