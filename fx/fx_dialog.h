#pragma once

#include "fx/fx_picture_list.h"

#include <QImage>

class QWidget;

namespace fx {

// Shows the effects dialog modally on `picture`. When the dialog has closed, however it
// closed, `picture` holds the dialog's preview; FxChanged tells whether to use it. "Add"
// appends to `pictureList`.
void RunFXDialog(QImage &picture, FxPictureList &pictureList, QWidget *parent = nullptr);

} // namespace fx
