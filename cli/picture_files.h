#pragma once

#include "compose/picture_source.h"

#include <QString>
#include <filesystem>
#include <mutex>
#include <vector>

// The pictures of picture files, read when the composition asks for them: every GIF frame is
// an entry of its own, as "Add Images" makes them. Only the pictures of the file read last are
// held, and those only for files of several pictures. A file that changed or went away since it was
// listed stops the run with its name.
class PictureFiles : public compose::PictureSource
{
public:
    // Lists the entries of each file. GIF files are read once to count their frames; the
    // others give one entry each and are read at their turn.
    explicit PictureFiles(const std::vector<QString> &paths);

    int pictureCount() const override { return int(entries.size()); }
    QImage picture(int index) const override;
    QByteArray jpegFileData(int index) const override;
    // Files of one picture are read without holding the others up, at the hint's scale;
    // the frames of a multi-picture file are read together and kept while they are drawn.
    compose::SourcePicture pictureToDraw(int index, const imaging::DecodeHint &hint) const override;
    QString pictureName(int index) const override
    {
        return files[entries[std::size_t(index)].file].path;
    }
    // The entries of the i-th file given.
    int entriesOfFile(std::size_t file) const { return files[file].entries; }
    // The size of the last picture, read now.
    QSize lastPictureSize() const;

private:
    struct ListedFile
    {
        QString path;
        std::uintmax_t size;
        std::filesystem::file_time_type modified;
        int entries;
    };
    struct Entry
    {
        std::size_t file;
        int frame;
    };

    void checkUnchanged(const ListedFile &file) const;

    std::vector<ListedFile> files;
    std::vector<Entry> entries;
    mutable std::mutex mutex;
    mutable std::size_t heldFile = SIZE_MAX;
    mutable std::vector<QImage> held;
};
