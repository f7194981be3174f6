/*
 * Names the picture files of extracted frames and writes them. The extension and the saver are
 * both chosen by FrameFileFormat, so a caller that passes one value to frameFileName and
 * saveFrameFile gets a name that matches the content.
 */
#include "extract/frame_files.h"

#include "imaging/error.h"
#include "imaging/picture_writer.h"

#include <QFileInfo>

namespace {

void checkCreatable(const QString &fileName)
{
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
    // A missing file passes if its folder exists and is writable, since no folder is made here. An
    // existing file must be writable itself as well.
    const bool creatable = !file.isDir() && (!file.exists() || file.isWritable()) && folder.isDir()
        && folder.isWritable();
    if (!creatable)
        throw pictoreel::Error(QStringLiteral("Cannot create file %1").arg(fileName).toStdString());
}

} // namespace

QString frameFileExtension(FrameFileFormat format)
{
    switch (format) {
    case FrameFileFormat::Gif:
        return QStringLiteral(".gif");
    case FrameFileFormat::Jpeg:
        return QStringLiteral(".jpg");
    case FrameFileFormat::Bmp:
        break;
    }
    // Bmp breaks out of the switch to reach this line, which also gives the function a result
    // after the switch.
    return QStringLiteral(".bmp");
}

QString frameFileName(const QString &chosenName, int place, FrameFileFormat format)
{
    return chosenName + u'_' + QString::number(place) + frameFileExtension(format);
}

void saveFrameFile(const QImage &picture, const QString &fileName, FrameFileFormat format)
{
    checkCreatable(fileName);
    switch (format) {
    case FrameFileFormat::Gif:
        imaging::saveAsGif(picture, fileName);
        return;
    case FrameFileFormat::Jpeg:
        imaging::saveAsJpeg(picture, fileName);
        return;
    case FrameFileFormat::Bmp:
        imaging::saveAsBmp(picture, fileName);
        return;
    }
}
