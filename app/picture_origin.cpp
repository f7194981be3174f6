/*
 * Gets the pictures of a list entry back from their origin: a file is read anew through the
 * picture readers, a kept picture is restored from memory. A file read stands between two
 * comparisons of its stat data with the state recorded at construction, so a result is handed out
 * only if both match. Reading without a hint goes through the named reading too and drops all but
 * the images.
 */
#include "app/picture_origin.h"

#include "imaging/error.h"
#include "imaging/picture_reader.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <sys/stat.h>

namespace {

std::uint64_t nextOriginId()
{
    // Atomic, so origins made on different threads cannot get the same id; the first one is 1.
    static std::atomic<std::uint64_t> last {0};
    return ++last;
}

[[noreturn]] void failFile(const QString &path, const char *what)
{
    throw pictoreel::Error(
        QStringLiteral("The picture file \"%1\" %2 after it was added to the list")
            .arg(QDir::toNativeSeparators(path), QLatin1String(what))
            .toStdString());
}

} // namespace

std::optional<FileState> fileStateOf(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // Seconds and nanoseconds join into one number, so two writes within a second can still be
    // told apart: 5 s and 20 ns give 5,000,000,020.
    return FileState {std::int64_t(status.st_size),
                      std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                      std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

PictureOrigin::PictureOrigin(const QString &path, const FileState &state)
    : originId(nextOriginId())
    , source(File {path, state})
{ }

PictureOrigin::PictureOrigin(const QImage &kept)
    : originId(nextOriginId())
    , source(KeptPicture(kept))
{ }

void PictureOrigin::checkUnchanged() const
{
    const File *file = std::get_if<File>(&source);
    if (!file)
        return;
    const std::optional<FileState> now = fileStateOf(file->path);
    if (!now)
        failFile(file->path, "was moved or deleted");
    if (*now != file->state)
        failFile(file->path, "was changed");
}

std::vector<imaging::NamedPicture> PictureOrigin::readNamed(int wanted,
                                                            const imaging::DecodeHint &hint) const
{
    // A kept origin has a single picture, so neither `wanted` nor the hint is looked at.
    if (const auto *kept = std::get_if<KeptPicture>(&source)) {
        QImage picture = kept->restore();
        // Taken before the picture is moved into the result, which would leave nothing to measure.
        const QSize size = picture.size();
        return {{QString(), std::move(picture), 0, false, size}};
    }
    const File &file = std::get<File>(source);
    checkUnchanged();
    std::vector<imaging::NamedPicture> named = imaging::readPictureFile(file.path, hint);
    // A file rewritten while it was read gives no picture at all.
    checkUnchanged();
    // Past this check a caller can index the result with `wanted`: of three pictures, 0 to 2 pass
    // and 3 throws.
    if (wanted < 0 || size_t(wanted) >= named.size())
        failFile(file.path, "was changed");
    return named;
}

std::vector<QImage> PictureOrigin::read(int wanted) const
{
    std::vector<imaging::NamedPicture> named = readNamed(wanted, {});
    std::vector<QImage> pictures;
    pictures.reserve(named.size());
    for (imaging::NamedPicture &picture : named)
        pictures.push_back(std::move(picture.picture));
    return pictures;
}

std::optional<QString> PictureOrigin::filePath() const
{
    if (const File *file = std::get_if<File>(&source))
        return file->path;
    return std::nullopt;
}
