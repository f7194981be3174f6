/*
 * Keeps pictures in a list ordered by last use, with a map from key to list node so that a lookup
 * need not walk the list. List, map and byte total must always agree, so they change together
 * under one mutex.
 */
#include "app/picture_cache.h"

PictureCache::PictureCache(qsizetype budgetBytes)
    : budgetBytes(budgetBytes)
{ }

std::optional<QImage> PictureCache::find(const Key &key)
{
    const std::lock_guard lock(mutex);
    const auto place = places.find(key);
    if (place == places.end())
        return std::nullopt;
    // splice relinks the node without copying it, so the iterator stored in places stays valid.
    recency.splice(recency.begin(), recency, place->second);
    return place->second->second;
}

void PictureCache::insert(const Key &key, const QImage &picture)
{
    const std::lock_guard lock(mutex);
    // The old picture goes first so that its bytes are not counted twice. It goes even when the
    // new one proves too large to keep, so find() cannot return an outdated picture.
    dropLocked(key);
    const qsizetype size = picture.sizeInBytes();
    if (size > budgetBytes)
        return;
    // With a budget of 100 bytes and a new picture of 30, older ones go until at most 70 are in
    // use.
    evictDownTo(budgetBytes - size);
    recency.emplace_front(key, picture);
    places[key] = recency.begin();
    usedBytes += size;
}

void PictureCache::erase(const Key &key)
{
    const std::lock_guard lock(mutex);
    dropLocked(key);
}

void PictureCache::clear()
{
    const std::lock_guard lock(mutex);
    recency.clear();
    places.clear();
    usedBytes = 0;
}

qsizetype PictureCache::bytes() const
{
    const std::lock_guard lock(mutex);
    return usedBytes;
}

void PictureCache::dropLocked(const Key &key)
{
    const auto place = places.find(key);
    if (place == places.end())
        return;
    // The size must be taken before the node holding the picture is erased.
    usedBytes -= place->second->second.sizeInBytes();
    recency.erase(place->second);
    places.erase(place);
}

void PictureCache::evictDownTo(qsizetype limit)
{
    while (usedBytes > limit && !recency.empty()) {
        const Key oldest = recency.back().first;
        dropLocked(oldest);
    }
}
