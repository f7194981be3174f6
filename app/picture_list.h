#pragma once

#include "app/picture_cache.h"
#include "app/picture_origin.h"
#include "compose/picture_source.h"
#include "compose/show.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The ordered list of named pictures that the video is made of, with the repetition count
// of each entry. RepetitionCounts always has one element per entry, element i belonging to
// entry i. An index outside the list throws pictoreel::Error.
//
// An entry holds where its picture comes from, not the picture: a picture file is read again
// when its picture is asked for, unless a small cache still has it, so memory stays flat
// however long the list. A picture given to the list (an effect's result) is kept
// compressed without loss. picture() may be called from any thread; the list itself is
// changed on one thread only.
class PictureList : public compose::PictureSource
{
public:
    static constexpr qsizetype defaultCacheBytes = qsizetype(128) << 20;

    explicit PictureList(qsizetype cacheBytes = defaultCacheBytes);

    int size() const;
    bool isEmpty() const { return size() == 0; }

    QString name(int index) const;
    // The picture file of an entry and which of its pictures the entry shows; nothing for a
    // picture the list keeps itself (an effect's result).
    std::optional<std::pair<QString, int>> fileOf(int index) const;
    std::int32_t count(int index) const;
    // How long an animated file shows the entry's frame; none for a still picture or an
    // effect's result added as a new entry.
    std::optional<int> animationDelay(int index) const;
    // One number per entry: the frames of an animated file that stand together share one
    // number, every other entry has -1.
    std::vector<int> animationGroups() const;
    const std::vector<std::int32_t> &RepetitionCounts() const { return counts; }

    int pictureCount() const override { return size(); }
    // The entry's picture. Throws pictoreel::Error naming the file when its file was
    // changed, moved or deleted since it was added, or can no longer be read.
    QImage picture(int index) const override;
    // For drawing: a JPEG file's only picture may be decoded at the hint's reduced scale,
    // and is then not cached; anything else as picture() gives it.
    compose::SourcePicture pictureToDraw(int index, const imaging::DecodeHint &hint) const override;

    struct AddedFile
    {
        int entries = 0;
        QImage firstPicture; // null when the file holds none
    };
    // Reads a picture file and appends one entry per picture in it (every frame of a GIF),
    // each with the count 1. A file that cannot be read throws pictoreel::Error naming it,
    // and nothing is appended.
    AddedFile appendFile(const QString &path);
    // Appends an entry with the count 1; the list keeps the picture.
    void append(const QString &name, const QImage &picture);
    // Removes an entry and its count; the entries after it move one place to the front.
    void remove(int index);
    // Swaps an entry and its count with the entry above (moveUp) or below (moveDown);
    // nothing happens at the first (moveUp) or last (moveDown) entry.
    void moveUp(int index);
    void moveDown(int index);
    // Moves the entries first..last with their counts so that they stand before the entry
    // that was at `before` (size() for the end), as a list view moves dragged rows.
    void moveRows(int first, int last, int before);
    // Puts the entries, with their counts, in the order given: entry i becomes the one that
    // was at order[i]. The order must name every entry once.
    void reorder(const std::vector<std::size_t> &order);
    void setCount(int index, std::int32_t count);
    // How an entry moves and passes to the next when it does not follow the settings; each
    // entry's choice stays with it when entries move or go.
    const std::vector<std::optional<compose::PictureShow>> &OwnShows() const { return shows; }
    void setOwnShow(int index, const std::optional<compose::PictureShow> &show);
    // Gives every entry the same count.
    void setAllCounts(std::int32_t count);
    // Replaces the picture of an entry (the effects dialog's result); the list keeps it.
    void setPicture(int index, const QImage &picture);
    void clear();

    // Bytes of decoded pictures held for quick access; never more than the budget.
    qsizetype cachedBytes() const { return cache.bytes(); }

private:
    struct Entry
    {
        QString name;
        std::shared_ptr<const PictureOrigin> origin;
        int picture = 0; // which picture of the origin
        std::optional<int> animationDelay;
    };

    void checkIndex(int index) const;
    Entry entryAt(int index) const;
    void appendEntry(Entry entry);
    void swapEntries(int a, int b);
    // Keeps the pictures just read that the list may ask for next: the asked one and those
    // after it of the same origin (the following GIF frames).
    void keepRead(const Entry &asked, const std::vector<QImage> &pictures) const;

    // Guards entries against a reader on another thread; counts are read on the list's.
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<std::int32_t> counts;
    std::vector<std::optional<compose::PictureShow>> shows; // one per entry, like counts
    mutable PictureCache cache;
};
