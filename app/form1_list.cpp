// The list commands: add, remove, move, counts, new, selection, and dropped files.
#include "app/form1.h"
#include "app/preview_image.h"

#include "app/gif_frame_timing.h"
#include "app/list_status.h"
#include "dialogs/integer_text.h"
#include "dialogs/picture_file_dialog.h"
#include "imaging/error.h"
#include "imaging/natural_order.h"
#include "imaging/picture_reader.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScrollArea>

namespace {

// Labels and patterns alternate, split by '|'; the extensions in a label are only text. A new
// format needs its pattern in a group of its own and in the last entry, which gathers the
// extensions of all the others.
const char *const pictureFilter
    = "All (*.gif;*.jpg;*.jpeg;*.bmp)|*.gif;*.jpg;*.jpeg;*.bmp|CompuServe GIF Image "
      "(*.gif)|*.gif|Fichier image JPEG (*.jpg)|*.jpg|Fichier image JPEG (*.jpeg)|*.jpeg|"
      "Bitmaps (*.bmp)|*.bmp|Other pictures (*.png;*.webp;*.tif;*.tiff)|"
      "*.png;*.webp;*.tif;*.tiff|HEIC and AVIF photos (*.heic;*.heif;*.avif)|"
      "*.heic;*.heif;*.avif|All pictures|"
      "*.gif;*.jpg;*.jpeg;*.bmp;*.png;*.webp;*.tif;*.tiff;*.heic;*.heif;*.avif";

// Web addresses are left out, so a drag holding nothing else gives an empty list and
// dragEnterEvent does not accept it.
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

} // namespace

// The current row, not the selection: -1 when there is none, which callers must check before using
// it as an index.
int TForm1::currentEntry() const
{
    return ListBox1->currentRow();
}

void TForm1::selectProgrammatically(const std::function<void()> &change)
{
    // Selections made by the program do not count as the user's selection change.
    const bool wasSelecting = std::exchange(programSelecting, true);
    // Selection signals arrive during this call. Restoring the former flag afterwards, rather than
    // false, lets calls nest.
    change();
    programSelecting = wasSelecting;
}

void TForm1::appendEntry(const QString &name, const QImage &picture)
{
    // Row n of ListBox1 and entry n of pictureList must be the same picture, so an append, move or
    // removal has to change both.
    pictureList.append(name, picture);
    selectProgrammatically([&] { ListBox1->addItem(name); });
    updateListStatus();
}

void TForm1::FitToWindowClick(bool fitted)
{
    // Fitted, the preview fills the scroll box; at 1:1 it is the picture's size and scrolls.
    // The scroll box lets go of its size before the preview takes the picture's again.
    if (!fitted)
        ScrollBox1->setWidgetResizable(false);
    Image1->setFitted(fitted);
    if (fitted)
        ScrollBox1->setWidgetResizable(true);
}

void TForm1::updateListStatus()
{
    ListStatus->setText(pictureList.isEmpty() ? QString()
                                              : listStatusText(pictureList.RepetitionCounts(),
                                                               proprietes_AVI.FramesPerSecond));
}

// Cancelling the dialog still runs finishAdding; a file that fails to read skips it.
void TForm1::Btn_AddClick()
{
    dialogs::PictureFileDialog dialog(this, QFileDialog::AcceptOpen);
    dialog.setObjectName(QStringLiteral("AddImagesDialog"));
    dialog.setWindowTitle(QStringLiteral("Add Images"));
    dialog.setFilter(QLatin1String(pictureFilter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() == QDialog::Accepted) {
        bool added = false;
        reportingErrors([&] {
            addPictureFiles(dialog.selectedFiles());
            added = true;
        });
        // A file that could not be read ends the command; what was read before it stays.
        if (!added)
            return;
    }
    finishAdding();
}

void TForm1::addPictureFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // One file can add several entries. With 4 in the list, a file that adds 3 gives first = 4
        // and the new rows 4 to 6.
        const int first = pictureList.size();
        const PictureList::AddedFile added = pictureList.appendFile(path);
        if (added.entries == 0)
            continue;
        Image1->showPicture(added.firstPicture);
        selectProgrammatically([&] {
            for (int entry = first; entry < pictureList.size(); ++entry)
                ListBox1->addItem(pictureList.name(entry));
        });
        if (proprietes_AVI.GifOwnTiming)
            timeGifFrames(pictureList, proprietes_AVI.FramesPerSecond, first);
        updateListStatus();
    }
}

void TForm1::addNamedFiles(const QStringList &paths)
{
    bool added = false;
    reportingErrors([&] {
        addPictureFiles(paths);
        added = true;
    });
    if (added)
        finishAdding();
}

void TForm1::finishAdding()
{
    if (!pictureList.isEmpty()) {
        selectProgrammatically([this] {
            ListBox1->item(0)->setSelected(true);
            // setSelected does not make a row current, and Up, Down and the effects would do
            // nothing without a current one. NoUpdate leaves the selection as it is.
            if (currentEntry() < 0)
                ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        });
    }
    InitFormMenu();
    // Unless the size is to be kept, the video takes that of the picture in the preview, which
    // after adding is the first picture of the last file that gave any.
    if (!proprietes_AVI.KeepFrameSize) {
        proprietes_AVI.AviWidth = Image1->pictureSize().width();
        proprietes_AVI.AviHeight = Image1->pictureSize().height();
    }
}

void TForm1::Btn_DelClick()
{
    // Removing from the last selected entry to the first, each removal shows the entry above
    // it; only the last of those stays in the preview, so only that one is read.
    int shownAbove = -1;
    // With rows 1 and 3 of five selected, entry 3 gives 2 and then entry 1 gives 0, so picture 0
    // is shown. Row 0 has none above it and is left out.
    for (int entry = pictureList.size() - 1; entry > 0; --entry)
        if (ListBox1->item(entry)->isSelected())
            shownAbove = entry - 1;
    if (shownAbove >= 0)
        showEntryPicture(shownAbove);
    selectProgrammatically([this] {
        // Goes from back to front, since removing a row shifts the ones after it: those still to
        // be checked keep their numbers. takeItem gives up ownership, hence the delete.
        for (int entry = pictureList.size() - 1; entry >= 0; --entry) {
            if (!ListBox1->item(entry)->isSelected())
                continue;
            pictureList.remove(entry);
            delete ListBox1->takeItem(entry);
        }
    });
    if (pictureList.isEmpty()) {
        Edit4->clear();
        Image1->clearPicture();
    }
    InitFormMenu();
}

void TForm1::Btn_UpClick()
{
    const int entry = currentEntry();
    if (entry > 0) {
        pictureList.moveUp(entry);
        selectProgrammatically([&] {
            // takeItem runs first, and the row's selection goes with it, so the moved row is then
            // made current and selected again.
            ListBox1->insertItem(entry - 1, ListBox1->takeItem(entry));
            ListBox1->setCurrentRow(entry - 1, QItemSelectionModel::ClearAndSelect);
        });
    }
    InitFormMenu();
}

void TForm1::Btn_DownClick()
{
    const int entry = currentEntry();
    if (entry >= 0 && entry < pictureList.size() - 1) {
        pictureList.moveDown(entry);
        selectProgrammatically([&] {
            // Once the row is out, its successor has its number: moving row 2 takes it out, old
            // row 3 becomes 2, and inserting at 3 lands behind it.
            ListBox1->insertItem(entry + 1, ListBox1->takeItem(entry));
            ListBox1->setCurrentRow(entry + 1, QItemSelectionModel::ClearAndSelect);
        });
    }
    InitFormMenu();
}

void TForm1::ListBox1Click()
{
    const int entry = currentEntry();
    if (entry < 0)
        return;
    if (ListBox1->selectedItems().size() <= 1)
        showEntryPicture(entry);
    else
        Image1->clearPicture();
    Edit4->setText(QString::number(pictureList.count(entry)));
}

void TForm1::showEntryPicture(int entry)
{
    try {
        Image1->showPicture(pictureList.picture(entry));
    } catch (const pictoreel::Error &failure) {
        Image1->clearPicture();
        RunStatus->setText(QString::fromStdString(failure.what()));
    }
}

void TForm1::Btn_RepetitionClick()
{
    reportingErrors([this] {
        // Holds no value when the text is not an integer. The throw that follows is caught by
        // reportingErrors, so the box appears and the count stays as it was.
        const auto count = dialogs::integerFromText(Edit4->text());
        if (!count)
            throw pictoreel::Error("Text to Integer conversion error.");
        if (currentEntry() >= 0)
            pictureList.setCount(currentEntry(), *count);
    });
    updateListStatus();
}

void TForm1::New1Click()
{
    pictureList.clear();
    selectProgrammatically([this] { ListBox1->clear(); });
    Image1->clearPicture();
    Edit4->clear();
    InitFormMenu();
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    // Copied out now, because the mime data belongs to the drag and may be gone when the queued
    // call runs; the lambda holds its own copy.
    const QStringList files = localFiles(event->mimeData());
    event->acceptProposedAction();
    // Added once the drop has finished, so that an error box does not hold up the desktop's
    // drag.
    QMetaObject::invokeMethod(
        this,
        // Files dropped together come in the natural order of their names.
        [this, files] { addNamedFiles(imaging::naturallySorted(files)); }, Qt::QueuedConnection);
}
