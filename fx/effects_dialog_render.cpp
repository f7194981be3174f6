#include "fx/effects_dialog.h"

#include "fx/effect_table.h"
#include "fx/effects_dialog_renderer.h"
#include "fx/fx_changed.h"
#include "fx/preview_image.h"
#include "imaging/random.h"
#include "ui/message_box.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>

namespace fx {

void TOKBottomDlg2::ListBox2Click()
{
    renderer_->abandon();
    ShowInPreview(renderer_->base());
    // Each position that changes below renders, as a move by the user would.
    TrackBar1->setValue(1);
    const int index = selectedEntry();
    if (index < 0)
        return;
    const EffectEntry &entry = effectTable[index];
    SetControlRanges(entry.sliderMax, entry.sliderMin, entry.sliderStart, entry.extraMax,
                     entry.extraMin);
}

void TOKBottomDlg2::SetControlRanges(int sliderMax, int sliderMin, int sliderStart, int extraMax,
                                     int extraMin)
{
    TrackBar1->setMaximum(sliderMax);
    TrackBar1->setMinimum(sliderMin);
    TrackBar1->setValue(sliderStart);
    extrabar->setMaximum(extraMax);
    extrabar->setMinimum(extraMin);
}

void TOKBottomDlg2::TrackBar1Change()
{
    const int index = selectedEntry();
    if (index < 0) {
        showPositions(TrackBar1->value(), extrabar->value(), cxbar->value(), cybar->value());
        return;
    }
    // The preview and the labels change when the render is shown.
    renderer_->request({index, TrackBar1->value(), extrabar->value(), cxbar->value(),
                        cybar->value(), imaging::processRandom().seed()});
}

void TOKBottomDlg2::showFinishedRender()
{
    std::optional<PreviewRenderer::Outcome> outcome = renderer_->takeFinished();
    if (!outcome)
        return;
    if (!outcome->error.isEmpty()) {
        // The preview and the labels stay as they were.
        ui::showMessage(this, outcome->error);
        return;
    }
    // The noise of the shown picture has been drawn, as if the render had run here.
    imaging::processRandom().setSeed(outcome->randomSeedAfter);
    ShowInPreview(outcome->picture);
    const PreviewRenderer::Request &request = outcome->request;
    showPositions(request.s, request.e, request.cx, request.cy);
}

void TOKBottomDlg2::finishRender()
{
    renderer_->waitUntilIdle();
    showFinishedRender();
}

void TOKBottomDlg2::showPositions(int s, int e, int cx, int cy)
{
    Label4->setNum(s);
    Label5->setNum(e);
    Label6->setNum(cx);
    Label7->setNum(cy);
}

void TOKBottomDlg2::ShowInPreview(const QImage &picture)
{
    preview_ = picture;
    Image1->setPicture(preview_);
}

void TOKBottomDlg2::Button1Click()
{
    finishRender();
    const QImage picture = toEffectPicture(preview_);
    pictureList_.appendEntry("FX" + pictureList_.selectedEntryName(), picture);
    FxChanged = true;
}

void TOKBottomDlg2::OKBtnClick()
{
    FxChanged = true;
    accept();
}

void TOKBottomDlg2::done(int result)
{
    // The caller uses the preview after OK or Add; otherwise a running render is only
    // called off, so closing never waits for it.
    if (result == Accepted || FxChanged)
        finishRender();
    else
        renderer_->abandon();
    QDialog::done(result);
}

} // namespace fx
