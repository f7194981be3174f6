// "Save show…" and "Open show…": the list and its settings as a show file.
#include "app/form1.h"
#include "app/gif_frame_timing.h"

#include "app/show_document.h"
#include "imaging/error.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>

namespace {

std::optional<QString> chooseShowFile(QWidget *window, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(window,
                       mode == QFileDialog::AcceptSave ? QStringLiteral("Save show")
                                                       : QStringLiteral("Open show"));
    dialog.setObjectName(QStringLiteral("ShowFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Show files (*.json)"));
    dialog.setDefaultSuffix(QStringLiteral("json"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

} // namespace

void TForm1::SaveShowClick()
{
    reportingErrors([&] {
        const compose::ShowFile show = showOfWindow(pictureList, proprietes_AVI);
        if (const std::optional<QString> name = chooseShowFile(this, QFileDialog::AcceptSave))
            compose::writeShowFile(*name, show);
    });
}

void TForm1::OpenShowClick()
{
    reportingErrors([&] {
        const std::optional<QString> name = chooseShowFile(this, QFileDialog::AcceptOpen);
        if (!name)
            return;
        openShow(*name);
    });
}

void TForm1::openShow(const QString &fileName)
{
    compose::ShowFile show = compose::readShowFile(fileName);
    compose::orderShowPictures(show);
    // Every picture is looked for before the list is touched, so a show that cannot be
    // opened leaves the window as it was.
    for (const compose::FilePicture &picture : show.pictures)
        if (!QFileInfo(picture.path).isFile())
            throw pictoreel::Error(QStringLiteral("%1: the picture file \"%2\" is not there")
                                       .arg(fileName, picture.file)
                                       .toStdString());
    New1Click();
    applyShowSettings(show, proprietes_AVI);
    std::vector<std::optional<std::int64_t>> times; // of the entries timed in seconds
    for (const compose::FilePicture &picture : show.pictures) {
        const int first = pictureList.size();
        addPictureFiles({picture.path});
        const std::optional<compose::PictureShow> own = ownShowOf(picture, proprietes_AVI);
        for (int entry = first; entry < pictureList.size(); ++entry) {
            if (picture.frames)
                pictureList.setCount(entry, *picture.frames);
            pictureList.setOwnShow(entry, own);
            times.push_back(timeOf(picture));
        }
    }
    timeEntries(pictureList, times, proprietes_AVI.FramesPerSecond);
    finishAdding();
    // Adding takes the frame size from the pictures; the show's own wins.
    applyShowSettings(show, proprietes_AVI);
    showMovingMarks();
}
