// Extracting a range of frames: grab each through the capture window, keep it as a test
// picture, then save the set in the format the user picks.

#include "extract/form5.h"
#include "extract/frame_range.h"
#include "extract/ok_bottom_dlg.h"
#include "player/dcaviplayer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>

void TOKBottomDlg::Button1Click()
{
    if (!videoOpen)
        return;
    const int first = parseFrameNumber(Edit1->text());
    const int end = parseFrameNumber(Edit2->text());
    if (!isValidFrameRange(first, end, player->FrameCount())) {
        QMessageBox message(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                            QString::fromLatin1(frameRangeMessage), QMessageBox::Ok, this);
        message.exec();
        return;
    }
    const auto releasePictures = qScopeGuard([this] { grabbedPictures.clear(); });
    grabFrames(first, end);

    if (SaveImages->exec() != QDialog::Accepted)
        return;
    switch (SaveImages->nameFilters().indexOf(SaveImages->selectedNameFilter()) + 1) {
    case 1:
        SaveFramesAsGif();
        break;
    case 2:
        SaveFramesAsJpeg();
        break;
    case 3:
        SaveFramesAsBmp();
        break;
    }
}

void TOKBottomDlg::grabFrames(int first, int end)
{
    // The grabs take the player over; the track stays where it is.
    following = false;
    const int count = end - first;
    grabbedPictures.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QImage picture;
        GrabFrame(picture, first + i);
        grabbedPictures.push_back(picture);
        // A relative name: the test pictures land in the current directory.
        saveFrameFile(picture, QStringLiteral("Test%1.bmp").arg(i), FrameFileFormat::Bmp);
    }
}

void TOKBottomDlg::saveFrames(FrameFileFormat format)
{
    const QString chosenName = SaveImages->selectedFiles().value(0);
    for (std::size_t i = 0; i < grabbedPictures.size(); ++i) {
        saveFrameFile(grabbedPictures[i], frameFileName(chosenName, int(i) + 1, format), format);
        grabbedPictures[i] = QImage();
    }
}
