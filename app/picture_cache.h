#pragma once

#include <QImage>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

// Decoded pictures kept for quick access, at most a given number of bytes of pixels; the
// least recently used go first. A picture larger than the whole budget is not kept. Safe to
// use from several threads.
class PictureCache
{
public:
    // The picture of one list entry: where it comes from and which frame of it.
    using Key = std::pair<std::uint64_t, int>;

    explicit PictureCache(qsizetype budgetBytes);

    std::optional<QImage> find(const Key &key);
    void insert(const Key &key, const QImage &picture);
    void erase(const Key &key);
    void clear();

    qsizetype budget() const { return budgetBytes; }
    qsizetype bytes() const;

private:
    using Recency = std::list<std::pair<Key, QImage>>;

    // Both expect the mutex held.
    void dropLocked(const Key &key);
    void evictDownTo(qsizetype limit);

    const qsizetype budgetBytes;
    mutable std::mutex mutex;
    Recency recency; // most recently used first
    std::map<Key, Recency::iterator> places;
    qsizetype usedBytes = 0;
};
