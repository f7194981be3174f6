/*
 * Extends the Qt file dialog with a preview label that follows the current file, and translates
 * between filter positions and filter texts.
 */
#include "dialogs/picture_file_dialog.h"

#include "dialogs/file_filter.h"

#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

namespace dialogs {

namespace {
constexpr int previewSide = 160;
}

PictureFileDialog::PictureFileDialog(QWidget *parent, AcceptMode mode)
    : QFileDialog(parent)
    , preview(new QLabel(this))
{
    // Set first, because a native dialog has no Qt grid to hold the preview.
    setOption(DontUseNativeDialog);
    setAcceptMode(mode);
    preview->setObjectName(QStringLiteral("picturePreview"));
    preview->setFixedSize(previewSide, previewSide);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(preview, 1, grid->columnCount(), 2, 1);
    connect(this, &QFileDialog::currentChanged, this, &PictureFileDialog::showPreview);
}

void PictureFileDialog::setFilter(const QString &filter)
{
    setNameFilters(nameFiltersFrom(filter));
}

int PictureFileDialog::filterIndex() const
{
    // indexOf gives -1 for an unknown filter, so the result is then 0.
    return static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
}

void PictureFileDialog::setFilterIndex(int index)
{
    const QStringList filters = nameFilters();
    // An index out of range leaves the selection alone.
    if (index >= 1 && index <= filters.size())
        selectNameFilter(filters[index - 1]);
}

void PictureFileDialog::showPreview(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true); // photos upright, as they are read into the list
    const QSize size = reader.size();
    // A 4000 x 3000 picture is read at 160 x 120; boundedTo keeps an 80 x 60 one from being
    // enlarged.
    if (size.isValid())
        reader.setScaledSize(
            size.scaled(previewSide, previewSide, Qt::KeepAspectRatio).boundedTo(size));
    const QImage picture = reader.read();
    // An unreadable file clears the pane.
    preview->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

} // namespace dialogs
