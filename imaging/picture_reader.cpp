#include "imaging/picture_reader.h"

#include "imaging/bmp_reader.h"
#include "imaging/error.h"
#include "imaging/gif_reader.h"
#include "imaging/jpeg_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace imaging {
namespace {

[[noreturn]] void failFile(const QString &path, const QString &reason)
{
    throw pictoreel::Error(QStringLiteral("Unable to read the picture file \"%1\": %2")
                               .arg(QDir::toNativeSeparators(path), reason)
                               .toStdString());
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failFile(path, file.errorString());
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        failFile(path, file.errorString());
    if (data.isEmpty())
        failFile(path, QStringLiteral("the file is empty"));
    return data;
}

} // namespace

std::vector<NamedPicture> readPictureFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QString extension = QFileInfo(path).suffix().toLower();
    const bool jpeg = extension == u"jpg" || extension == u"jpeg";
    const bool gif = extension == u"gif";
    const bool bmp = extension == u"bmp";
    if (!jpeg && !gif && !bmp)
        failFile(path, QStringLiteral("the extension is not one of .bmp, .gif, .jpg, .jpeg"));

    const QByteArray data = readWholeFile(path);
    std::vector<NamedPicture> pictures;
    try {
        if (jpeg) {
            pictures.push_back({name, decodeJpeg(data)});
        } else if (bmp) {
            pictures.push_back({name, decodeBmp(data)});
        } else {
            std::vector<QImage> frames = decodeGifFrames(data);
            pictures.reserve(frames.size());
            for (size_t k = 0; k < frames.size(); ++k)
                pictures.push_back({name + u'_' + QString::number(k), std::move(frames[k])});
        }
    } catch (const pictoreel::Error &error) {
        failFile(path, QString::fromStdString(error.what()));
    } catch (const std::bad_alloc &) {
        failFile(path, QStringLiteral("not enough memory"));
    }
    return pictures;
}

} // namespace imaging
