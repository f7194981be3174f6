#include "fx/effects_dialog.h"

#include "fx/effect_table.h"
#include "fx/error_box.h"
#include "fx/fx_changed.h"
#include "fx/preview_image.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <exception>

namespace fx {

void TOKBottomDlg2::ListBox2Click()
{
    ShowInPreview(pictures_.base());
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
    if (index >= 0) {
        try {
            ShowInPreview(pictures_.render(index, TrackBar1->value(), extrabar->value()));
        } catch (const std::exception &error) {
            // The preview and the labels stay as they were.
            showMessage(this, QString::fromUtf8(error.what()));
            return;
        }
    }
    Label4->setNum(TrackBar1->value());
    Label5->setNum(extrabar->value());
    Label6->setNum(cxbar->value());
    Label7->setNum(cybar->value());
}

void TOKBottomDlg2::ShowInPreview(const QImage &picture)
{
    preview_ = picture;
    Image1->setPicture(preview_);
}

void TOKBottomDlg2::Button1Click()
{
    const QImage picture = toEffectPicture(preview_);
    pictureList_.appendEntry("FX" + pictureList_.selectedEntryName(), picture);
    FxChanged = true;
}

void TOKBottomDlg2::OKBtnClick()
{
    FxChanged = true;
    accept();
}

} // namespace fx
