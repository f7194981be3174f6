#include "fx/effects_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace fx {

namespace {

// The width a button's style leaves for its caption at the button's present size.
int captionRoom(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool check = qobject_cast<const QCheckBox *>(button);
    const QStyle *style = button->style();
    int room
        = style
              ->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents,
                               &option, button)
              .width();
    if (!check)
        room -= style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    return room;
}

// The size a control needs for its text: a label its text; a button its present size, wider
// by what its caption lacks; a field its present width. Each is at least a line high.
QSize needed(const QWidget *control)
{
    const QFontMetrics metrics = control->fontMetrics();
    const int lineHeight = metrics.height() + 4;
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return {metrics.horizontalAdvance(label->text()), lineHeight};
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
        const int lacking = button->text().isEmpty()
            ? 0
            : metrics.horizontalAdvance(button->text()) - captionRoom(button);
        return {control->width() + std::max(0, lacking), lineHeight};
    }
    return {control->width(), lineHeight};
}

// How far right a control shows something: the spaces that end a label show nothing, so
// the control after it may cover them.
int reach(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        const QString text = label->text();
        qsizetype end = text.size();
        while (end > 0 && text[end - 1].isSpace())
            --end;
        return control->x()
            + std::max(label->minimumWidth(),
                       label->fontMetrics().horizontalAdvance(text.left(end)));
    }
    return control->x() + control->width();
}

// Grows each control of a row to what it needs, and moves it right when the control before
// it grew into it. Returns how far right the row reaches.
int arrangeRow(const std::vector<QWidget *> &row, int top)
{
    int end = 0;
    for (QWidget *control : row) {
        // A label is as large as its text; other controls keep at least their designed size.
        const QSize size = qobject_cast<const QLabel *>(control)
            ? needed(control)
            : control->size().expandedTo(needed(control));
        control->setGeometry(std::max(control->x(), end), top, size.width(), size.height());
        end = reach(control);
    }
    return end;
}

int tallest(const std::vector<QWidget *> &row)
{
    int height = 0;
    for (const QWidget *control : row)
        height = std::max(height, control->height());
    return height;
}

void moveDown(QWidget *control, int by)
{
    control->move(control->x(), control->y() + by);
}

} // namespace

void TOKBottomDlg2::arrangeControls()
{
    // Designed: a 584 x 482 client area, the tool bar 29 high with its controls 22 high at
    // 2, the left column 343 wide, value labels under their captions at 406.
    constexpr int designedWidth = 584, designedHeight = 482, designedColumn = 343;
    constexpr int bottomMargin = 12;

    const std::vector<QWidget *> toolRow {Btn_undo, Btn_font, letexte, boite_texte, btn_addText,
                                          Label9,   EditX,    Label10, EditY};
    const int toolMargin = designedWidth - (EditY->x() + EditY->width());
    const int toolReach = arrangeRow(toolRow, 2);
    const int toolBarGrowth = std::max(0, tallest(toolRow) - 22);
    // " X " and " Y " stand level with the fields they name.
    for (QLabel *label : {Label9, Label10})
        label->resize(label->width(), tallest(toolRow));

    for (QWidget *below : std::initializer_list<QWidget *> {
             Panel1, ListBox2, TrackBar1, extrabar, cxbar, cybar, Label8, Label1, Label2, Label3,
             Label4, Label5, Label6, Label7, Button1, OKBtn, CancelBtn})
        moveDown(below, toolBarGrowth);

    // A value label has room for the largest value of its control.
    const std::pair<QLabel *, int> values[] = {{Label4, TrackBar1->maximum()},
                                               {Label5, extrabar->maximum()},
                                               {Label6, cxbar->maximum()},
                                               {Label7, cybar->maximum()}};
    for (const auto &[label, largest] : values)
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::number(largest)));

    const std::vector<QWidget *> captions {Label8, Label1, Label2, Label3};
    const std::vector<QWidget *> numbers {Label4, Label5, Label6, Label7};
    const int captionTop = Label8->y();
    const int captionReach = arrangeRow(captions, captionTop);
    const int valueTop = std::max(Label4->y(), captionTop + tallest(captions));
    const int valueReach = arrangeRow(numbers, valueTop);
    const int valueBottom = valueTop + tallest(numbers);

    const int column = std::max({designedColumn, captionReach + 2, valueReach + 2});
    const int columnGrowth = column - designedColumn;
    const int width = std::max(designedWidth + columnGrowth, toolReach + toolMargin);

    ToolBar1->setGeometry(0, 0, width, ToolBar1->height() + toolBarGrowth);
    Panel1->resize(Panel1->width() + columnGrowth, Panel1->height());
    ScrollBox1->resize(ScrollBox1->width() + columnGrowth, ScrollBox1->height());
    for (QWidget *bar : std::initializer_list<QWidget *> {TrackBar1, extrabar, cxbar, cybar})
        bar->resize(column, bar->height());
    ListBox2->setGeometry(column, ListBox2->y(),
                          ListBox2->width() + width - designedWidth - columnGrowth,
                          ListBox2->height());

    // The buttons keep their distance from the right edge and from each other.
    const int buttonsTop = std::max(CancelBtn->y(), valueBottom + 16);
    int right = width - (designedWidth - CancelBtn->geometry().right() - 1);
    int buttonsBottom = 0;
    for (QPushButton *button : {CancelBtn, OKBtn, Button1}) {
        const QSize size = button->size().expandedTo(needed(button));
        const int gap = button == CancelBtn ? 0 : button == OKBtn ? 5 : 6;
        right -= gap;
        button->setGeometry(right - size.width(), buttonsTop, size.width(), size.height());
        right -= size.width();
        buttonsBottom = std::max(buttonsBottom, buttonsTop + size.height());
    }
    const QSize fitSize = FitToWindow->size().expandedTo(needed(FitToWindow));
    FitToWindow->setGeometry(FitToWindow->x(),
                             buttonsTop + (CancelBtn->height() - fitSize.height()) / 2,
                             fitSize.width(), fitSize.height());
    designedSize_ = QSize(width, std::max(designedHeight, buttonsBottom + bottomMargin));
    setMinimumSize(designedSize_);
    resize(designedSize_);
    keepDesignedPlaces();
}

} // namespace fx
