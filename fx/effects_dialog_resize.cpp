/*
 * Shares out the extra room when the dialog grows beyond its designed size. keepDesignedPlaces
 * records where arrangeControls left the controls, and resizeEvent computes every new place from
 * that record instead of from the current geometry, so repeated resizing adds up no error. Each
 * resize ends by refitting the preview.
 */
#include "fx/effects_dialog.h"
#include "fx/preview_image.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolBar>

namespace fx {

// Must run after the controls have their final sizes, because it stores their geometry as it
// stands. ScrollBox1 is measured within Panel1, so the two need the same growth flags to keep the
// margin between them.
void TOKBottomDlg2::keepDesignedPlaces()
{
    struct Rule
    {
        QWidget *control;
        bool followsRight, followsBottom, growsWide, growsTall;
    };
    // The preview takes the room; the effect list grows as tall and keeps to the right; what
    // is under the preview keeps to the bottom.
    const Rule rules[] = {
        {ToolBar1, false, false, true, false},  {Panel1, false, false, true, true},
        {ScrollBox1, false, false, true, true}, {ListBox2, true, false, false, true},
        {TrackBar1, false, true, false, false}, {extrabar, false, true, false, false},
        {cxbar, false, true, false, false},     {cybar, false, true, false, false},
        {Label1, false, true, false, false},    {Label2, false, true, false, false},
        {Label3, false, true, false, false},    {Label4, false, true, false, false},
        {Label5, false, true, false, false},    {Label6, false, true, false, false},
        {Label7, false, true, false, false},    {Label8, false, true, false, false},
        {Button1, true, true, false, false},    {OKBtn, true, true, false, false},
        {CancelBtn, true, true, false, false},  {FitToWindow, false, true, false, false},
    };
    designedPlaces_.clear();
    for (const Rule &rule : rules)
        designedPlaces_.push_back({rule.control, rule.control->geometry(), rule.followsRight,
                                   rule.followsBottom, rule.growsWide, rule.growsTall});
}

void TOKBottomDlg2::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Nothing is recorded until arrangeControls finishes, so an earlier resize leaves the controls
    // alone.
    if (designedPlaces_.empty())
        return;
    // With a designed size of 584 x 482, a window of 684 x 532 gives 100 and 50: a button at (489,
    // 445) moves to (589, 495), and a list 386 high becomes 436 high.
    const int wider = std::max(0, width() - designedSize_.width());
    const int taller = std::max(0, height() - designedSize_.height());
    for (const DesignedPlace &designed : designedPlaces_) {
        QRect place = designed.place;
        place.translate(designed.followsRight ? wider : 0, designed.followsBottom ? taller : 0);
        place.setWidth(place.width() + (designed.growsWide ? wider : 0));
        place.setHeight(place.height() + (designed.growsTall ? taller : 0));
        designed.control->setGeometry(place);
    }
    // Comes last because the fit area depends on the new size of ScrollBox1.
    fitPreview();
}

void TOKBottomDlg2::fitPreview()
{
    // maximumViewportSize leaves scroll bars out of account, so the fit does not depend on whether
    // they are showing.
    Image1->setFitArea(FitToWindow->isChecked() ? ScrollBox1->maximumViewportSize() : QSize());
}

} // namespace fx
