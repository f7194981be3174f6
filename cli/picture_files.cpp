/*
 * Maps a flat list of picture indices onto files and the frames inside them, and decodes a picture
 * when it is asked for. The constructor notes each file's size and modification time, and these
 * are compared again before later reads. Single-picture files are read without a lock, which works
 * because `files` and `entries` do not change after construction. Files of several pictures go
 * through one shared cache under the mutex.
 */
#include "cli/picture_files.h"

#include "imaging/error.h"
#include "imaging/picture_reader.h"

#include <QFile>
#include <QFileInfo>

namespace {

// GIF, WebP and HEIF files may hold several pictures, each an entry of its own.
bool mayHoldFrames(const QString &path)
{
    // Files with other extensions count as one picture without being opened.
    for (const char *extension : {".gif", ".webp", ".heic", ".heif", ".avif"})
        if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    return false;
}

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

PictureFiles::PictureFiles(const std::vector<QString> &paths)
{
    for (const QString &path : paths) {
        std::error_code noSize, noTime;
        // The error_code forms report a missing file through their argument instead of throwing.
        const std::uintmax_t size = std::filesystem::file_size(nativePath(path), noSize);
        const auto modified = std::filesystem::last_write_time(nativePath(path), noTime);
        // A file that cannot be looked at is named by its reader.
        if (noSize || noTime)
            imaging::readPictureFile(path);
        const int count = mayHoldFrames(path) ? imaging::pictureCountOf(path) : 1;
        // A GIF of three frames followed by a JPEG gives the entries (0,0), (0,1), (0,2), (1,0).
        // The file is pushed after its entries, so files.size() is already its index here.
        for (int frame = 0; frame < count; ++frame)
            entries.push_back({files.size(), frame});
        files.push_back({path, size, modified, count});
    }
}

void PictureFiles::checkUnchanged(const ListedFile &file) const
{
    std::error_code noSize, noTime;
    const std::uintmax_t size = std::filesystem::file_size(nativePath(file.path), noSize);
    const auto modified = std::filesystem::last_write_time(nativePath(file.path), noTime);
    if (noSize || noTime)
        throw pictoreel::Error(
            QStringLiteral("The picture file %1 is gone: it was removed or renamed after the run "
                           "started")
                .arg(file.path)
                .toStdString());
    if (size != file.size || modified != file.modified)
        throw pictoreel::Error(
            QStringLiteral("The picture file %1 was changed after the run started")
                .arg(file.path)
                .toStdString());
}

QImage PictureFiles::picture(int index) const
{
    return pictureToDraw(index, {}).picture;
}

compose::SourcePicture PictureFiles::pictureToDraw(int index, const imaging::DecodeHint &hint) const
{
    const Entry &entry = entries[std::size_t(index)];
    const ListedFile &listed = files[entry.file];
    // A file of one picture is read by whichever worker asks, at once with the others.
    if (listed.entries == 1) {
        checkUnchanged(listed);
        std::vector<imaging::NamedPicture> read = imaging::readPictureFile(listed.path, hint);
        if (read.size() != 1)
            throw pictoreel::Error(
                QStringLiteral("The picture file %1 was changed after the run started")
                    .arg(listed.path)
                    .toStdString());
        return {std::move(read.front().picture), read.front().fullSize};
    }
    // Held through the decoding, so workers that want frames of the same file wait for one read
    // and then share it.
    const std::lock_guard lock(mutex);
    if (heldFile != entry.file) {
        const ListedFile &file = files[entry.file];
        checkUnchanged(file);
        held.clear();
        // Marks the cache as empty until the read is complete. If reading throws or the count
        // differs, the next call reads again instead of indexing a partly filled `held`.
        heldFile = SIZE_MAX;
        for (imaging::NamedPicture &read : imaging::readPictureFile(file.path))
            held.push_back(std::move(read.picture));
        if (int(held.size()) != file.entries)
            throw pictoreel::Error(
                QStringLiteral("The picture file %1 was changed after the run started")
                    .arg(file.path)
                    .toStdString());
        heldFile = entry.file;
    }
    const QImage &picture = held[std::size_t(entry.frame)];
    // The QImage shares its pixels by reference count, so it stays valid after `held` is cleared.
    // The hint is not used here, so the picture is its own full size.
    return {picture, picture.size()};
}

// Empty data means the file's bytes are not available as a JPEG, judged by suffix alone; a changed
// or missing JPEG file throws instead.
QByteArray PictureFiles::jpegFileData(int index) const
{
    const ListedFile &file = files[entries[std::size_t(index)].file];
    const QString extension = QFileInfo(file.path).suffix().toLower();
    if (extension != u"jpg" && extension != u"jpeg")
        return {};
    checkUnchanged(file);
    QFile reading(file.path);
    if (!reading.open(QIODevice::ReadOnly))
        return {};
    return reading.readAll();
}

QSize PictureFiles::lastPictureSize() const
{
    // Needs at least one entry, since an empty list would give index -1.
    return picture(pictureCount() - 1).size();
}
