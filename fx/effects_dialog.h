#pragma once

#include "fx/fx_picture_list.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <memory>
#include <vector>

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
    void resizeEvent(QResizeEvent *event) override;

private:
    // effects_dialog.cpp: the controls, their places and initial states.
    void createToolBar();
    void createPreview();
    void createEffectControls();
    void createButtons();
    // Puts every control at its designed place and size, grown and moved on where its
    // text needs more room (larger fonts, scaled screens).
    void arrangeControls();
    // effects_dialog_resize.cpp: a dialog larger than its designed size gives the room to
    // the preview and the effect list; "Fit to window" fits the preview to its area.
    void keepDesignedPlaces();
    void fitPreview();
    void connectControls();
    int selectedEntry() const;

    // effects_dialog_render.cpp: selection, rendering, Add and OK.
    void ListBox2Click();
    void SetControlRanges(int sliderMax, int sliderMin, int sliderStart, int extraMax,
                          int extraMin);
    void TrackBar1Change(); // renders; raised by every bar
    void ShowInPreview(const QImage &picture);
    void showFinishedRender();
    void showPositions(int s, int e, int cx, int cy);
    void Button1Click(); // "Add"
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

    QToolBar *ToolBar1 = nullptr; // undo, font and the text writing controls
    QToolButton *Btn_undo = nullptr;
    QToolButton *Btn_font = nullptr;
    QCheckBox *letexte = nullptr; // "Add Text": clicks on the preview write text
    QLineEdit *boite_texte = nullptr; // the text to write
    QToolButton *btn_addText = nullptr;
    QLabel *Label9 = nullptr; // " X "
    QLineEdit *EditX = nullptr;
    QLabel *Label10 = nullptr; // " Y "
    QLineEdit *EditY = nullptr;
    QFrame *Panel1 = nullptr; // holds the preview
    QScrollArea *ScrollBox1 = nullptr; // scrolls the preview
    PreviewImage *Image1 = nullptr; // the preview picture
    QListWidget *ListBox2 = nullptr; // the 53 effect names
    QSlider *TrackBar1 = nullptr; // the slider: s
    QScrollBar *extrabar = nullptr; // the extra bar: e
    QScrollBar *cxbar = nullptr; // feeds no routine; re-renders
    QScrollBar *cybar = nullptr; // feeds no routine; re-renders
    QLabel *Label8 = nullptr; // "FX"
    QLabel *Label1 = nullptr; // "turb"
    QLabel *Label2 = nullptr; // "rot cx"
    QLabel *Label3 = nullptr; // "rot cy"
    QLabel *Label4 = nullptr; // shows the slider position
    QLabel *Label5 = nullptr; // shows the extra bar position
    QLabel *Label6 = nullptr; // shows the cxbar position
    QLabel *Label7 = nullptr; // shows the cybar position
    QPushButton *Button1 = nullptr; // "Add": keeps the result and stays open
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QFontDialog *FontDialog1 = nullptr; // the font of written text
    QCheckBox *FitToWindow = nullptr; // the preview scaled down to fit, off at first

    struct DesignedPlace
    {
        QWidget *control;
        QRect place; // at the designed size
        bool followsRight, followsBottom, growsWide, growsTall;
    };
    std::vector<DesignedPlace> designedPlaces_;
    QSize designedSize_;
};

} // namespace fx
