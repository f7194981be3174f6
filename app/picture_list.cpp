#include "app/picture_list.h"

#include "imaging/error.h"

#include <utility>

const QString &PictureList::name(int index) const
{
    checkIndex(index);
    return names[size_t(index)];
}

const QImage &PictureList::picture(int index) const
{
    checkIndex(index);
    return pictures[size_t(index)];
}

std::int32_t PictureList::count(int index) const
{
    checkIndex(index);
    return counts[size_t(index)];
}

void PictureList::append(const QString &name, const QImage &picture)
{
    names.push_back(name);
    pictures.push_back(picture);
    counts.push_back(1);
}

void PictureList::remove(int index)
{
    checkIndex(index);
    names.erase(names.begin() + index);
    pictures.erase(pictures.begin() + index);
    counts.erase(counts.begin() + index);
}

void PictureList::moveUp(int index)
{
    checkIndex(index);
    if (index > 0)
        swapEntries(index, index - 1);
}

void PictureList::moveDown(int index)
{
    checkIndex(index);
    if (index < size() - 1)
        swapEntries(index, index + 1);
}

void PictureList::setCount(int index, std::int32_t count)
{
    checkIndex(index);
    counts[size_t(index)] = count;
}

void PictureList::setAllCounts(std::int32_t count)
{
    counts.assign(counts.size(), count);
}

void PictureList::setPicture(int index, const QImage &picture)
{
    checkIndex(index);
    pictures[size_t(index)] = picture;
}

void PictureList::clear()
{
    names.clear();
    pictures.clear();
    counts.clear();
}

void PictureList::checkIndex(int index) const
{
    if (index < 0 || index >= size())
        throw pictoreel::Error("List index out of bounds (" + std::to_string(index) + ")");
}

void PictureList::swapEntries(int a, int b)
{
    std::swap(names[size_t(a)], names[size_t(b)]);
    std::swap(pictures[size_t(a)], pictures[size_t(b)]);
    std::swap(counts[size_t(a)], counts[size_t(b)]);
}
