/*
 * Builds the effects dialog and wires it to its handlers. The constructor creates the controls at
 * fixed pixel places, lets arrangeControls grow and shift them to fit their text, and connects
 * signals only after that, so values set while building reach no handler. From then on a selection
 * or a bar move can lead to a render request, and the renderer's finished signal brings the
 * picture back. A row of the effect list doubles as the index into effectTable.
 */
#include "fx/effects_dialog.h"

#include "fx/effect_table.h"
#include "fx/effects_dialog_renderer.h"
#include "fx/preview_image.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace fx {

namespace {

constexpr int kListItemHeight = 13;

// Sized in pixels, not points, so the screen's DPI setting does not change it. Written text starts
// out in this font too, through textFont_.
QFont initialFont()
{
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    return font;
}

template <typename Widget>
Widget *place(Widget *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

// Gives the label no size, because arrangeRow later makes it as large as its text.
QLabel *label(QWidget *parent, const char *name, const char *text, int left, int top)
{
    auto *widget = new QLabel(text, parent);
    widget->setObjectName(name);
    widget->move(left, top);
    return widget;
}

QScrollBar *scrollBar(QWidget *parent, const char *name, int top, int minimum, int maximum)
{
    auto *bar = place(new QScrollBar(Qt::Horizontal, parent), name, 0, top, 343, 16);
    bar->setRange(minimum, maximum);
    bar->setValue(1);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    return bar;
}

} // namespace

TOKBottomDlg2::TOKBottomDlg2(const QImage &incoming, FxPictureList &pictureList, QWidget *parent)
    : QDialog(parent)
    , pictureList_(pictureList)
    , renderer_(std::make_unique<PreviewRenderer>(incoming))
    , preview_(incoming)
    , textFont_(initialFont())
{
    setObjectName("TOKBottomDlg2");
    setWindowTitle("FX");
    createToolBar();
    createPreview();
    createEffectControls();
    createButtons();
    arrangeControls();
    connectControls();
    Image1->setPicture(preview_);
    // With 1920 x 1040 available and a dialog of 584 x 482, (959, 519) less (291, 240) puts it at
    // (668, 279).
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

// Out of line: PreviewRenderer is complete here. Stopping it first means no render runs
// while the controls go.
TOKBottomDlg2::~TOKBottomDlg2() = default;

void TOKBottomDlg2::createToolBar()
{
    // The children are placed by hand instead of through addWidget, so the tool bar's layout does
    // not move them. Up to btn_addText they touch (46 + 74 = 120, 120 + 224 = 344), and arrangeRow
    // pushes later ones right when one grows.
    ToolBar1 = place(new QToolBar(this), "ToolBar1", 0, 0, 584, 29);

    Btn_undo = place(new QToolButton(ToolBar1), "Btn_undo", 0, 2, 23, 22);
    Btn_undo->setToolTip("Undo");
    Btn_undo->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    // Stays off until prepareTextWriting has saved a picture, so Btn_undoClick does not run with
    // an empty undo_.
    Btn_undo->setEnabled(false);

    Btn_font = place(new QToolButton(ToolBar1), "Btn_font", 23, 2, 23, 22);
    Btn_font->setText("F");
    QFont bold = initialFont();
    bold.setBold(true);
    bold.setUnderline(true);
    Btn_font->setFont(bold);
    Btn_font->setEnabled(false);

    letexte = place(new QCheckBox("Add Text", ToolBar1), "letexte", 46, 2, 74, 22);
    boite_texte = place(new QLineEdit("Add Text Here.... and click the image", ToolBar1),
                        "boite_texte", 120, 2, 224, 22);
    btn_addText = place(new QToolButton(ToolBar1), "btn_addText", 344, 2, 61, 22);
    btn_addText->setText("Add Text");

    Label9 = label(ToolBar1, "Label9", " X   ", 405, 2);
    EditX = place(new QLineEdit(ToolBar1), "EditX", 424, 2, 52, 22);
    Label10 = label(ToolBar1, "Label10", " Y   ", 476, 2);
    EditY = place(new QLineEdit(ToolBar1), "EditY", 495, 2, 52, 22);
}

void TOKBottomDlg2::createPreview()
{
    // Panel1 reaches x = 450, beneath ListBox2, which starts at 343. The list is created later
    // under the same parent and therefore lies on top; ScrollBox1 ends at 8 + 329 = 337, clear of
    // it.
    Panel1 = place(new QFrame(this), "Panel1", 0, 32, 450, 257);
    Panel1->setFrameShape(QFrame::NoFrame);
    ScrollBox1 = place(new QScrollArea(Panel1), "ScrollBox1", 8, 8, 329, 241);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    // Created without a parent because setWidget takes ownership.
    Image1 = new PreviewImage;
    Image1->setObjectName("Image1");
    ScrollBox1->setWidget(Image1);
}

void TOKBottomDlg2::createEffectControls()
{
    ListBox2 = place(new QListWidget(this), "ListBox2", 343, 31, 242, 386);
    ListBox2->setUniformItemSizes(true);
    ListBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows must stay in table order, since ListBox2Click looks up effectTable by row; sorting the
    // list would pick wrong effects.
    for (const EffectEntry &entry : effectTable) {
        auto *item = new QListWidgetItem(entry.text, ListBox2);
        item->setSizeHint(QSize(1, kListItemHeight));
    }
    // Mouse presses in an item view arrive at its viewport, so a filter on the list itself would
    // miss them.
    ListBox2->viewport()->installEventFilter(this);

    TrackBar1 = place(new QSlider(Qt::Horizontal, this), "TrackBar1", 0, 288, 343, 36);
    TrackBar1->setRange(0, 100);
    TrackBar1->setValue(1);
    TrackBar1->setTickPosition(QSlider::TicksAbove);
    TrackBar1->setTickInterval(1);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);

    extrabar = scrollBar(this, "extrabar", 329, 1, 300);
    cxbar = scrollBar(this, "cxbar", 346, 0, 100);
    cybar = scrollBar(this, "cybar", 363, 0, 100);

    Label8 = label(this, "Label8", "FX", 16, 387);
    Label1 = label(this, "Label1", "turb", 112, 387);
    Label2 = label(this, "Label2", "rot cx", 209, 387);
    Label3 = label(this, "Label3", "rot cy", 305, 387);
    Label4 = label(this, "Label4", "0", 20, 406);
    Label5 = label(this, "Label5", "0", 116, 406);
    Label6 = label(this, "Label6", "0", 221, 406);
    Label7 = label(this, "Label7", "0", 316, 406);
}

void TOKBottomDlg2::createButtons()
{
    Button1 = place(new QPushButton("Add", this), "Button1", 328, 445, 75, 25);
    // Without this, Add would become the default button on gaining focus and take Enter away from
    // OK.
    Button1->setAutoDefault(false);
    OKBtn = place(new QPushButton("OK", this), "OKBtn", 409, 445, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = place(new QPushButton("Cancel", this), "CancelBtn", 489, 445, 75, 25);
    CancelBtn->setAutoDefault(false);
    FitToWindow = place(new QCheckBox("Fit to window", this), "FitToWindow", 8, 447, 120, 22);

    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName("FontDialog1");
    FontDialog1->setOption(QFontDialog::DontUseNativeDialog);
}

void TOKBottomDlg2::connectControls()
{
    // The selection, not the current row: focusing the list makes a row current, not selected.
    connect(ListBox2, &QListWidget::itemSelectionChanged, this, &TOKBottomDlg2::ListBox2Click);
    // Runs after the list has updated its selection. With row 4 selected, a click on row 7 is
    // handled by itemSelectionChanged, and here 7 differs from the remembered 4. A second click on
    // 7 changes no selection, but now 7 equals the remembered 7, so the effect starts over.
    connect(ListBox2, &QListWidget::pressed, this, [this](const QModelIndex &index) {
        // A click on the entry already selected selects it again.
        if (index.row() == rowBeforePress_)
            ListBox2Click();
    });
    // valueChanged also reports positions set by code, which is how choosing an effect gets
    // rendered; setting a bar to the value it already has emits nothing.
    connect(TrackBar1, &QSlider::valueChanged, this, &TOKBottomDlg2::TrackBar1Change);
    connect(extrabar, &QScrollBar::valueChanged, this, &TOKBottomDlg2::TrackBar1Change);
    connect(cxbar, &QScrollBar::valueChanged, this, &TOKBottomDlg2::TrackBar1Change);
    connect(cybar, &QScrollBar::valueChanged, this, &TOKBottomDlg2::TrackBar1Change);
    // A queued signal can arrive after finishRender has already taken the outcome;
    // showFinishedRender then finds nothing and returns.
    connect(renderer_.get(), &PreviewRenderer::finished, this, &TOKBottomDlg2::showFinishedRender);

    connect(letexte, &QCheckBox::clicked, this, &TOKBottomDlg2::letexteClick);
    connect(Image1, &PreviewImage::mouseMoved, this, &TOKBottomDlg2::Image1MouseMove);
    connect(Image1, &PreviewImage::mousePressed, this, &TOKBottomDlg2::Image1MouseDown);
    connect(btn_addText, &QToolButton::clicked, this, &TOKBottomDlg2::btn_addTextClick);
    connect(Btn_font, &QToolButton::clicked, this, &TOKBottomDlg2::Btn_fontClick);
    connect(Btn_undo, &QToolButton::clicked, this, &TOKBottomDlg2::Btn_undoClick);

    connect(Button1, &QPushButton::clicked, this, &TOKBottomDlg2::Button1Click);
    connect(OKBtn, &QPushButton::clicked, this, &TOKBottomDlg2::OKBtnClick);
    // QDialog::reject ends in the overridden done, which decides whether to wait for the render or
    // abandon it.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FitToWindow, &QCheckBox::toggled, this, &TOKBottomDlg2::fitPreview);
}

// Remembers the selected row before the list reacts to the press, then lets the event through
// unchanged.
bool TOKBottomDlg2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox2->viewport() && event->type() == QEvent::MouseButtonPress)
        rowBeforePress_ = selectedEntry();
    return QDialog::eventFilter(watched, event);
}

// Returns -1 when nothing is selected, which no pressed row can equal. The list allows a single
// selection, so the first index is the only one.
int TOKBottomDlg2::selectedEntry() const
{
    const QModelIndexList selected = ListBox2->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

} // namespace fx
