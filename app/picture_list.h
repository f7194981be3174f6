#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

// The ordered list of named pictures that the video is made of, with the repetition count
// of each entry. RepetitionCounts always has one element per entry, element i belonging to
// entry i. An index outside the list throws pictoreel::Error.
class PictureList
{
public:
    int size() const { return static_cast<int>(names.size()); }
    bool isEmpty() const { return names.empty(); }

    const QString &name(int index) const;
    const QImage &picture(int index) const;
    std::int32_t count(int index) const;
    const std::vector<std::int32_t> &RepetitionCounts() const { return counts; }
    const std::vector<QImage> &allPictures() const { return pictures; }

    // Appends an entry with the count 1.
    void append(const QString &name, const QImage &picture);
    // Removes an entry and its count; the entries after it move one place to the front.
    void remove(int index);
    // Swaps an entry and its count with the entry above (moveUp) or below (moveDown);
    // nothing happens at the first (moveUp) or last (moveDown) entry.
    void moveUp(int index);
    void moveDown(int index);
    void setCount(int index, std::int32_t count);
    // Gives every entry the same count.
    void setAllCounts(std::int32_t count);
    // Replaces the picture of an entry (the effects dialog's result).
    void setPicture(int index, const QImage &picture);
    void clear();

private:
    void checkIndex(int index) const;
    void swapEntries(int a, int b);

    std::vector<QString> names;
    std::vector<QImage> pictures;
    std::vector<std::int32_t> counts;
};
