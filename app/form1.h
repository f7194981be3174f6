#pragma once

#include "app/image_export.h"
#include "app/picture_list.h"
#include "app/scratch_file.h"
#include "compose/avi_settings.h"
#include "dialogs/compression_dialog.h"

#include <QMainWindow>
#include <functional>

class PreviewImage;
class QAction;
class QLabel;
class WindowComposeHost;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolBar;

// The main window. It holds the project state from start to exit and starts every command.
// Its implementation is split by area: building the window (form1_layout.cpp), the list
// commands (form1_list.cpp), the enabled states of buttons and menus (form1_menus.cpp),
// the dialogs it opens (form1_dialogs.cpp) and the composition (form1_compose.cpp).
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    compose::ProprietesAvi proprietes_AVI;
    PictureList pictureList;
    QString ScratchFileName;

    // Commands.
    void Btn_AddClick();
    void Btn_DelClick();
    void Btn_UpClick();
    void Btn_DownClick();
    void SortByTimeTakenClick();
    void Btn_PropClick();
    void Btn_FxClick();
    void Btn_AviClick();
    void Btn_CreateClick();
    // Ends the composition run that is going, leaving nothing written.
    void Btn_CancelClick();
    void Btn_RepetitionClick();
    void New1Click();
    void SaveImageAsClick();
    void AboutClick();
    void HelpClick();
    void ListBox1Click();
    // "Motion and transition…": the selected pictures' own motion and transition.
    void MotionTransitionClick();
    // "Save show…" and "Open show…": the list, its counts, motions and transitions and the
    // settings as a show file, and back.
    void SaveShowClick();
    void OpenShowClick();
    // Replaces the list and the settings with those of a show file. Throws pictoreel::Error,
    // leaving the window as it was, when the file cannot be read or names a missing picture.
    void openShow(const QString &fileName);
    // "Preview": plays the show from the selected picture.
    void PreviewClick();
    // Marks the pictures of the list that move.
    void showMovingMarks();
    // Recomputes the enabled state of the tool buttons.
    void InitFormMenu();
    // "Fit to window": the preview shows the whole picture scaled down to its area.
    void FitToWindowClick(bool fitted);
    // Brings the status bar's count of pictures, frames and length up to date.
    void updateListStatus();

    // Adds picture files as "Add Images" does after its dialog was confirmed.
    void addPictureFiles(const QStringList &paths);
    // Adds files named outside the window (dropped on it, or on the command line) as "Add
    // Images" does, reporting a file that cannot be read in the error box.
    void addNamedFiles(const QStringList &paths);
    // Appends one entry to the list with the count 1.
    void appendEntry(const QString &name, const QImage &picture);

    QToolBar *ToolBar1; // the eight command buttons
    QPushButton *Btn_Add;
    QPushButton *Btn_Del;
    QPushButton *Btn_Up;
    QPushButton *Btn_Down;
    QPushButton *Btn_Prop;
    QPushButton *Btn_Fx;
    QPushButton *Btn_Avi;
    QPushButton *Btn_Create;
    QToolBar *ToolBar2; // the repetition count and its button
    QLineEdit *Edit4; // how many times the selected pictures repeat
    QPushButton *Btn_Repetition;
    QListWidget *ListBox1; // the pictures of the video, in order
    QScrollArea *ScrollBox1; // scrolls the preview
    PreviewImage *Image1; // the selected picture at its own size
    QProgressBar *ProgressBar1; // progress of a composition
    QPushButton *Btn_Cancel; // beside the progress bar, shown while a run goes
    QLabel *ListStatus; // in the status bar: the pictures, frames and length of the list
    QLabel *RunStatus; // in the status bar: what the last run wrote, or why it did not

    QMenu *File1; // the "File" menu
    QAction *New1;
    QAction *Open1;
    QAction *OpenShow1; // "Open show…"
    QAction *SaveShow1; // "Save show…"
    QAction *CreateAVI1;
    QAction *SaveImageAs1;
    QAction *Exit1;
    QMenu *Options1; // the "Options" menu
    QAction *SpecialEffects1;
    QAction *Properties1;
    QAction *MoveUp1;
    QAction *MoveDown1;
    QAction *SortByTimeTaken1; // the entries in the order their photos were taken
    QAction *RemoveImages1;
    QAction *AVIExtractor1;
    QAction *FitToWindow1; // checkable, off at first
    QMenu *About1; // the "About" menu
    QAction *Pictoreel1; // opens the About window
    QAction *Help1;

    QMenu *PopupMenu1; // the list's context menu
    QAction *AddImages2;
    QAction *RemoveImages2;
    QAction *Up2;
    QAction *Down2;
    QAction *Properties2;
    QAction *FX2;
    QAction *MotionTransition2; // "Motion and transition…"
    QAction *Preview2; // "Preview"
    QAction *AVIExtractor2;
    QAction *SaveImageAs2;
    QAction *CreateAVI2;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createToolBars();
    void createClientArea();
    void createMenus();
    void buildPopupMenu();
    void connectControls();

    void FileMenuOpening();
    void OptionsMenuOpening();
    void PopupMenuOpening();
    void applyMenuRules();
    void showPopupMenu(QWidget *source, const QPoint &position);

    int currentEntry() const;
    // Shows an entry's picture in the preview; one that can no longer be read clears the
    // preview, and the status bar says why.
    void showEntryPicture(int entry);
    void finishAdding();
    void selectProgrammatically(const std::function<void()> &change);
    // Runs a command and shows a failure in the error box.
    void reportingErrors(const std::function<void()> &command);

    bool programSelecting = false;
    WindowComposeHost *runningHost = nullptr; // set while a composition run goes
    bool closeAfterRun = false;
    ImageExport imageExport;
    DialogCompressionProvider compressionDialog;
    // Declared last so it goes first: the scratch file is deleted before the list is emptied.
    ScratchFile scratchFile;
};
