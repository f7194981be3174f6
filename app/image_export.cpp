/*
 * Writes one picture to disk in the format picked in a save dialog. ImageExport::run() gets a name
 * and a filter number from the dialog, and the number selects one of the SaveAs functions. Each of
 * these turns the chosen name into the exported one and leaves the encoding to the imaging
 * writers.
 */
#include "app/image_export.h"

#include "compose/output_name.h"
#include "dialogs/picture_file_dialog.h"
#include "imaging/picture_writer.h"

QString exportedName(const QString &chosenName, const QString &extension)
{
    // The extension comes with its dot. Another format's extension is kept as part of the name:
    // "photo.png" saved as GIF becomes "photo.png_.gif".
    return compose::hasExtension(chosenName, extension) ? chosenName
                                                        : chosenName + u'_' + extension;
}

void SaveAsGif(const QImage &source, const QString &chosenName)
{
    imaging::saveAsGif(source, exportedName(chosenName, QStringLiteral(".gif")));
}

void SaveAsJpeg(const QImage &source, const QString &chosenName)
{
    imaging::saveAsJpeg(source, exportedName(chosenName, QStringLiteral(".jpg")));
}

void SaveAsBmp(const QImage &source, const QString &chosenName)
{
    imaging::saveAsBmp(source, exportedName(chosenName, QStringLiteral(".bmp")));
}

void SaveAsPng(const QImage &source, const QString &chosenName)
{
    imaging::saveAsPng(source, exportedName(chosenName, QStringLiteral(".png")));
}

ImageExport::ImageExport(QWidget *owner)
    : saveDialog(new dialogs::PictureFileDialog(owner, QFileDialog::AcceptSave))
{
    saveDialog->setObjectName(QStringLiteral("SaveImageDialog"));
    saveDialog->setWindowTitle(QStringLiteral("Save Image as"));
    // Pairs of description and pattern separated by bars. Their order fixes the numbers that run()
    // switches on: GIF 1, JPEG 2, Bitmaps 3, "Tout" 4, PNG 5. A new pair must go at the end, or
    // the cases must change with it.
    saveDialog->setFilter(QStringLiteral(
        "CompuServe GIF Image (*.gif)|*.gif|Fichier image JPEG (*.jpg)|*.jpg|Bitmaps "
        "(*.bmp)|*.bmp|Tout (*.gif;*.jpg;*.jpeg;*.bmp)|*.gif;*.jpg;*.jpeg;*.bmp|PNG "
        "(*.png)|*.png"));
    // The written name differs from the chosen one, so asking about the chosen one would
    // mislead.
    saveDialog->setOption(QFileDialog::DontConfirmOverwrite);
}

void ImageExport::run(const QImage &source)
{
    if (saveDialog->exec() != QDialog::Accepted || saveDialog->selectedFiles().isEmpty())
        return;
    const QString chosenName = saveDialog->selectedFiles().first();
    // filterIndex() counts from 1, and the format depends on it alone: "photo.png" chosen under
    // filter 1 is still written as a GIF.
    switch (saveDialog->filterIndex()) {
    case 1:
        SaveAsGif(source, chosenName);
        break;
    case 2:
        SaveAsJpeg(source, chosenName);
        break;
    case 3:
        SaveAsBmp(source, chosenName);
        break;
    case 5: // after "Tout", so the first four keep their numbers
        SaveAsPng(source, chosenName);
        break;
    default:
        break; // "Tout" names no format: nothing is written
    }
}
