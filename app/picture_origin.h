#pragma once

#include "app/kept_picture.h"
#include "imaging/picture_reader.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// What identifies the contents of a file without reading it: a file rewritten or replaced
// gets another size, time or inode.
struct FileState
{
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileState &) const = default;
};

// Nothing when the file is not there.
std::optional<FileState> fileStateOf(const QString &path);

// Where the pictures of list entries come from: a picture file as it was when it was added
// (all its entries share one origin, entry k showing picture k of the file), or a picture
// the list keeps itself. Immutable, so any thread may read it.
class PictureOrigin
{
public:
    PictureOrigin(const QString &path, const FileState &state);
    explicit PictureOrigin(const QImage &kept);

    // The picture file, or nothing for a picture the list keeps itself.
    std::optional<QString> filePath() const;

    // Unique in the process, so pictures can be cached by origin.
    std::uint64_t id() const { return originId; }

    // Throws pictoreel::Error naming the file when the file was changed, moved or deleted
    // since it was added.
    void checkUnchanged() const;
    // Every picture of the origin, among them picture `wanted`: the file read anew through
    // the picture readers, or the kept picture. Throws as checkUnchanged does, and when the
    // file cannot be read.
    std::vector<QImage> read(int wanted) const;
    // The same, as the readers name them, decoded as the hint allows (a JPEG at a reduced
    // scale); a kept picture comes back whole, unnamed.
    std::vector<imaging::NamedPicture> readNamed(int wanted, const imaging::DecodeHint &hint) const;

private:
    struct File
    {
        QString path;
        FileState state;
    };

    std::uint64_t originId;
    std::variant<File, KeptPicture> source;
};
