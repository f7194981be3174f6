/*
 * Names picture files for extracted frames and writes them through the imaging savers. Both naming
 * functions join the chosen name, an underscore, a distinguishing part and the format's extension.
 * Saving checks the target first, then hands the picture to the saver for its format.
 */
#include "extract/frame_files.h"

#include "extract/frame_choice.h"
#include "imaging/error.h"
#include "imaging/picture_writer.h"

#include <QFileInfo>

namespace {

// Looks only at the file system and creates nothing. An existing file must be writable, a
// directory is refused, and the folder must exist and be writable in either case.
void checkCreatable(const QString &fileName)
{
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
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
    case FrameFileFormat::Png:
        return QStringLiteral(".png");
    case FrameFileFormat::Bmp:
        break;
    }
    // Bmp leaves the switch to arrive here, so the function has a return on every path.
    return QStringLiteral(".bmp");
}

QString frameFileName(const QString &chosenName, int place, FrameFileFormat format)
{
    return chosenName + u'_' + QString::number(place) + frameFileExtension(format);
}

QString frameFileName(const QString &chosenName, const FrameNameRule &rule, int place, int frame,
                      double seconds, FrameFileFormat format)
{
    QString distinct;
    switch (rule.naming) {
    case FrameNaming::Counter:
        // The width is a minimum: place 7 with 3 digits gives "007", while place 1234 keeps all
        // four digits.
        distinct = QStringLiteral("%1").arg(place, rule.digits, 10, QLatin1Char('0'));
        break;
    case FrameNaming::FrameNumber:
        distinct = QStringLiteral("%1").arg(frame, 6, 10, QLatin1Char('0'));
        break;
    case FrameNaming::Time:
        distinct = fileNameTime(seconds);
        break;
    }
    return chosenName + u'_' + distinct + frameFileExtension(format);
}

void saveFrameFile(const QImage &picture, const QString &fileName, FrameFileFormat format,
                   int jpegQuality)
{
    // Checking before the switch gives every format the same error for an unusable name.
    checkCreatable(fileName);
    switch (format) {
    case FrameFileFormat::Gif:
        imaging::saveAsGif(picture, fileName);
        return;
    case FrameFileFormat::Jpeg:
        imaging::saveAsJpeg(picture, fileName, jpegQuality);
        return;
    case FrameFileFormat::Bmp:
        imaging::saveAsBmp(picture, fileName);
        return;
    case FrameFileFormat::Png:
        imaging::saveAsPng(picture, fileName);
        return;
    }
}
