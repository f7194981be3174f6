// Extracting frames of a range: grab each chosen frame through the capture window, keep it
// as a test picture, then save the set in the format the user picks.

#include "extract/form5.h"
#include "extract/frame_choice.h"
#include "extract/frame_range.h"
#include "extract/ok_bottom_dlg.h"
#include "extract/scene_changes.h"
#include "imaging/animated_gif.h"
#include "imaging/picture_writer.h"
#include "player/dcaviplayer.h"
#include "ui/message_box.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>

void TOKBottomDlg::Button1Click()
{
    if (!videoOpen)
        return;
    const int first = parseFrameNumber(Edit1->text());
    const int end = parseFrameNumber(Edit2->text());
    if (!isValidFrameRange(first, end, player->FrameCount())) {
        ui::showMessage(this, QString::fromLatin1(frameRangeMessage));
        return;
    }
    const auto releasePictures = qScopeGuard([this] {
        grabbedPictures.clear();
        grabbedFrames.clear();
    });
    if (!grabChosenFrames(first, end))
        return;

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
    case 4:
        SaveFramesAsPng();
        break;
    case 5:
        SaveFramesAsAnimatedGif();
        break;
    }
}

bool TOKBottomDlg::grabChosenFrames(int first, int end)
{
    // The grabs take the player over; the track stays where it is.
    following = false;
    const int every = parseFrameNumber(Edit_Every->text());
    if (every < 1) {
        ui::showMessage(this, QStringLiteral("Save every must be 1 frame or more."));
        return false;
    }
    if (!CheckBox_Scenes->isChecked()) {
        const std::vector<int> frames = everyNthFrame(first, end, every);
        grabbedPictures.reserve(frames.size());
        for (int frame : frames) {
            QImage picture;
            GrabFrame(picture, frame);
            keepGrabbed(frame, picture);
        }
        return true;
    }
    // Every frame of the range is looked at; the first of each scene is kept.
    SceneChanges scenes(SceneChanges::defaultThreshold);
    for (int frame = first; frame < end; ++frame) {
        QImage picture;
        GrabFrame(picture, frame);
        for (const auto &[start, kept] : scenes.add(frame, picture))
            keepGrabbed(start, kept);
    }
    for (const auto &[start, kept] : scenes.finish())
        keepGrabbed(start, kept);
    return true;
}

void TOKBottomDlg::keepGrabbed(int frame, const QImage &picture)
{
    // A relative name: the test pictures land in the current directory.
    saveFrameFile(picture, QStringLiteral("Test%1.bmp").arg(grabbedPictures.size()),
                  FrameFileFormat::Bmp);
    grabbedPictures.push_back(picture);
    grabbedFrames.push_back(frame);
}

void TOKBottomDlg::saveFrames(FrameFileFormat format)
{
    const QString chosenName = SaveImages->selectedFiles().value(0);
    for (std::size_t i = 0; i < grabbedPictures.size(); ++i) {
        saveFrameFile(grabbedPictures[i], frameFileName(chosenName, int(i) + 1, format), format);
        grabbedPictures[i] = QImage();
    }
}

void TOKBottomDlg::SaveFramesAsAnimatedGif()
{
    QString fileName = SaveImages->selectedFiles().value(0);
    if (!fileName.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".gif");
    // Each picture is shown until the next one's frame; the last for as long as the step.
    std::vector<double> durations;
    const double period = player->FramePeriod() / 1000.0;
    for (std::size_t i = 0; i + 1 < grabbedFrames.size(); ++i)
        durations.push_back((grabbedFrames[i + 1] - grabbedFrames[i]) * period);
    durations.push_back(durations.empty() ? period : durations.back());
    imaging::saveBytes(imaging::encodeAnimatedGif(grabbedPictures, durations, {}), fileName);
}
