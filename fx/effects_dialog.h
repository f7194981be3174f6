#pragma once

#include "fx/fx_picture_list.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <memory>

class QCheckBox;
class QFontDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSlider;
class QToolBar;
class QToolButton;

namespace fx {

class PreviewImage;
class PreviewRenderer;

// The effects workbench: one picture, 53 effects previewed from fresh pictures on every
// control move, text written onto the preview with one level of undo. Renders run on a
// worker thread (PreviewRenderer); whatever reads or writes the preview first waits for
// the newest render, so it sees exactly what a render inside the change event would give.
class TOKBottomDlg2 : public QDialog
{
    Q_OBJECT
public:
    TOKBottomDlg2(const QImage &incoming, FxPictureList &pictureList, QWidget *parent = nullptr);
    ~TOKBottomDlg2() override;

    // What the dialog hands back: the last preview plus any text written onto it.
    const QImage &previewPicture() const { return preview_; }

    // Waits for the newest render, if any, and shows it (or reports its error).
    void finishRender();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // effects_dialog.cpp: the controls, their places and initial states.
    void createToolBar();
    void createPreview();
    void createEffectControls();
    void createButtons();
    void connectControls();
    int selectedEntry() const;

    // effects_dialog_render.cpp: selection, rendering, Add and OK.
    void ListBox2Click();
    void SetControlRanges(int sliderMax, int sliderMin, int sliderStart, int extraMax,
                          int extraMin);
    void TrackBar1Change();
    void ShowInPreview(const QImage &picture);
    void showFinishedRender();
    void showPositions(int s, int e, int cx, int cy);
    void Button1Click();
    void OKBtnClick();

    // effects_dialog_text.cpp: the text overlay.
    void letexteClick();
    void Image1MouseMove(QPoint position);
    void Image1MouseDown(QPoint position);
    void btn_addTextClick();
    void Btn_fontClick();
    void Btn_undoClick();
    void prepareTextWriting();
    void writeText(QPoint topLeft);

    FxPictureList &pictureList_;
    std::unique_ptr<PreviewRenderer> renderer_;
    QImage preview_;
    QImage undo_;
    QFont textFont_;
    int rowBeforePress_ = -1;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *Btn_undo = nullptr;
    QToolButton *Btn_font = nullptr;
    QCheckBox *letexte = nullptr;
    QLineEdit *boite_texte = nullptr;
    QToolButton *btn_addText = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *EditX = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *EditY = nullptr;
    QFrame *Panel1 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    PreviewImage *Image1 = nullptr;
    QListWidget *ListBox2 = nullptr;
    QSlider *TrackBar1 = nullptr;
    QScrollBar *extrabar = nullptr;
    QScrollBar *cxbar = nullptr;
    QScrollBar *cybar = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QFontDialog *FontDialog1 = nullptr;
};

} // namespace fx
