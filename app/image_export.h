#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace dialogs {
class PictureFileDialog;
}

// The name a picture is saved under: the chosen name, "_" and the format's extension
// ("photo" writes "photo_.gif"), or the chosen name alone when it already ends with that
// extension in any case ("photo.gif" and "PHOTO.GIF" stay as they are).
QString exportedName(const QString &chosenName, const QString &extension);

// Saving one picture under its exported name. A failed write throws
// pictoreel::Error("An error occured during the saving process.").
void SaveAsGif(const QImage &source, const QString &chosenName);
void SaveAsJpeg(const QImage &source, const QString &chosenName);
void SaveAsBmp(const QImage &source, const QString &chosenName);
void SaveAsPng(const QImage &source, const QString &chosenName); // lossless, 24 bits

// "Save Image as": one dialog for the owner's whole life, so the name and file type chosen
// last are offered again.
class ImageExport
{
public:
    explicit ImageExport(QWidget *owner);

    // Asks for a name and file type and saves the picture; nothing when cancelled or when the
    // last file type ("Tout") is chosen.
    void run(const QImage &source);

    dialogs::PictureFileDialog &dialog() { return *saveDialog; }

private:
    dialogs::PictureFileDialog *saveDialog;
};
