// The dialogs the main window opens: properties, effects, the AVI extractor, picture export,
// About and help.
#include "app/form1.h"
#include "app/gif_frame_timing.h"
#include "app/preview_image.h"
#include "ui/message_box.h"

#include "dialogs/about_box.h"
#include "dialogs/form6.h"
#include "dialogs/frm_prop.h"
#include "extract/avi_extractor.h"
#include "fx/fx_changed.h"
#include "fx/fx_dialog.h"

#include <QListWidget>

namespace {

// The effects dialog's view of the picture list, for its "Add".
class EffectsPictureList : public fx::FxPictureList
{
public:
    explicit EffectsPictureList(TForm1 &window)
        : window(window)
    { }

    QString selectedEntryName() const override
    {
        const int entry = window.ListBox1->currentRow();
        return entry < 0 ? QString() : window.pictureList.name(entry);
    }

    void appendEntry(const QString &name, const QImage &picture) override
    {
        window.appendEntry(name, picture);
    }

private:
    TForm1 &window;
};

} // namespace

void TForm1::Btn_PropClick()
{
    if (!proprietes_AVI.KeepFrameSize) {
        proprietes_AVI.AviWidth = Image1->pictureSize().width();
        proprietes_AVI.AviHeight = Image1->pictureSize().height();
    }
    const compose::ProprietesAvi before = proprietes_AVI;
    EditProperties(proprietes_AVI,
                   [this](const QString &message) { ui::showErrorBox(this, message); });
    // Turned on, or at another rate, the box times the GIF frames already in the list too.
    if (proprietes_AVI.GifOwnTiming
        && (!before.GifOwnTiming || before.FramesPerSecond != proprietes_AVI.FramesPerSecond))
        timeGifFrames(pictureList, proprietes_AVI.FramesPerSecond, 0);
    // Also after Cancel: the common count wins over counts set one by one.
    if (proprietes_AVI.AllSame)
        pictureList.setAllCounts(proprietes_AVI.SameCount);
    updateListStatus();
    showMovingMarks();
}

void TForm1::Btn_FxClick()
{
    const int entry = ListBox1->currentRow();
    if (entry < 0)
        return;
    QImage picture;
    reportingErrors(
        [&] { picture = pictureList.picture(entry).convertToFormat(QImage::Format_BGR888); });
    if (picture.isNull())
        return;
    EffectsPictureList list(*this);
    fx::RunFXDialog(picture, list, this);
    if (fx::FxChanged) {
        pictureList.setPicture(entry, picture);
        selectProgrammatically([&] { ListBox1->item(entry)->setSelected(true); });
        Image1->showPicture(picture);
    }
    fx::FxChanged = false;
}

void TForm1::Btn_AviClick()
{
    runAviExtractor(this);
}

void TForm1::SaveImageAsClick()
{
    // With several entries selected the preview is empty: the current entry is saved then.
    reportingErrors([&] {
        QImage source = Image1->picture();
        if (source.isNull() && ListBox1->currentRow() >= 0)
            source = pictureList.picture(ListBox1->currentRow());
        imageExport.run(source);
    });
}

void TForm1::AboutClick()
{
    TAboutBox about(this);
    about.exec();
}

void TForm1::HelpClick()
{
    TForm6 help(this);
    help.exec();
}
