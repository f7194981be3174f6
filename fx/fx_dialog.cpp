#include "fx/fx_dialog.h"

#include "fx/effects_dialog.h"

namespace fx {

namespace {

// Hands the preview back however the dialog ends, an escaping error included.
class HandBackPreview
{
public:
    HandBackPreview(const TOKBottomDlg2 &dialog, QImage &picture)
        : dialog_(dialog)
        , picture_(picture)
    { }
    ~HandBackPreview() { picture_ = dialog_.previewPicture(); }
    HandBackPreview(const HandBackPreview &) = delete;
    HandBackPreview &operator=(const HandBackPreview &) = delete;

private:
    const TOKBottomDlg2 &dialog_;
    QImage &picture_;
};

} // namespace

void RunFXDialog(QImage &picture, FxPictureList &pictureList, QWidget *parent)
{
    TOKBottomDlg2 dialog(picture, pictureList, parent);
    HandBackPreview handBack(dialog, picture);
    dialog.exec();
}

} // namespace fx
