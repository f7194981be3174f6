/*
 * Holds the pictures to be shown, in order, mostly as references to where they come from, with a
 * cache of decoded pixels. An entry names an origin and a picture number within it; its count and
 * its own show sit at the same index in two parallel vectors. Reading copies the entry under the
 * mutex and then works without holding it, so a slow decode does not block the list. The cache is
 * keyed by origin id and picture number, not by list position, so moving entries leaves it valid.
 */
#include "app/picture_list.h"

#include "imaging/error.h"
#include "imaging/picture_reader.h"

#include <QDir>
#include <algorithm>
#include <utility>

PictureList::PictureList(qsizetype cacheBytes)
    : cache(cacheBytes)
{ }

int PictureList::size() const
{
    const std::lock_guard lock(mutex);
    return int(entries.size());
}

QString PictureList::name(int index) const
{
    return entryAt(index).name;
}

std::int32_t PictureList::count(int index) const
{
    checkIndex(index);
    return counts[size_t(index)];
}

std::optional<int> PictureList::animationDelay(int index) const
{
    return entryAt(index).animationDelay;
}

// Gives each animation frame the index of the first entry in its unbroken run, and still pictures
// -1. Two frames of one file, a still and a third frame of that file give 0, 0, -1, 3.
std::vector<int> PictureList::animationGroups() const
{
    const std::lock_guard lock(mutex);
    std::vector<int> groups(entries.size(), -1);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].animationDelay)
            continue;
        // The same origin is required, so two animations that stand next to each other stay
        // separate groups.
        const bool continues
            = i > 0 && groups[i - 1] >= 0 && entries[i - 1].origin == entries[i].origin;
        groups[i] = continues ? groups[i - 1] : int(i);
    }
    return groups;
}

QImage PictureList::picture(int index) const
{
    const Entry entry = entryAt(index);
    // Checked also when the picture is at hand: a run must not use a file that is no longer
    // what the user added.
    entry.origin->checkUnchanged();
    if (std::optional<QImage> cached = cache.find({entry.origin->id(), entry.picture}))
        return *std::move(cached);
    // The result is indexed by picture number within the file, so the file's other pictures come
    // along and keepRead() can cache those still to come.
    const std::vector<QImage> pictures = entry.origin->read(entry.picture);
    keepRead(entry, pictures);
    return pictures[size_t(entry.picture)];
}

compose::SourcePicture PictureList::pictureToDraw(int index, const imaging::DecodeHint &hint) const
{
    const Entry entry = entryAt(index);
    // When other entries share the origin, a whole read through picture() serves them as well by
    // filling the cache, so a reduced decode is used only for an origin with a single entry.
    const bool onlyPicture = [&] {
        const std::lock_guard lock(mutex);
        return std::count_if(entries.begin(), entries.end(),
                             [&](const Entry &other) { return other.origin == entry.origin; })
            == 1;
    }();
    // The whole picture is also used when no drawn size is given, when there is no file to decode
    // from, or when the cache has it already.
    if (!hint.drawnSize || !onlyPicture || !entry.origin->filePath()
        || cache.find({entry.origin->id(), entry.picture})) {
        QImage whole = picture(index);
        const QSize size = whole.size();
        return {std::move(whole), size};
    }
    imaging::NamedPicture read
        = std::move(entry.origin->readNamed(entry.picture, hint)[size_t(entry.picture)]);
    // Only whole pictures are cached; one decoded smaller is drawn and let go.
    if (read.picture.size() == read.fullSize)
        cache.insert({entry.origin->id(), entry.picture}, read.picture);
    return {std::move(read.picture), read.fullSize};
}

PictureList::AddedFile PictureList::appendFile(const QString &path)
{
    // The state is taken before and after reading, and a mismatch throws before anything is
    // appended, so the list stays as it was. The origin keeps this state for later checks.
    const std::optional<FileState> state = fileStateOf(path);
    std::vector<imaging::NamedPicture> pictures = imaging::readPictureFile(path);
    if (!state || fileStateOf(path) != state)
        throw pictoreel::Error(
            QStringLiteral("The picture file \"%1\" was changed while it was read")
                .arg(QDir::toNativeSeparators(path))
                .toStdString());
    // All pictures of the file share this one origin, which is how animationGroups() and
    // keepRead() know they belong together. Adding the same file again makes a separate origin.
    const auto origin = std::make_shared<const PictureOrigin>(path, *state);
    for (int k = 0; k < int(pictures.size()); ++k)
        appendEntry({pictures[size_t(k)].name, origin, k,
                     pictures[size_t(k)].animationFrame
                         ? std::optional<int>(pictures[size_t(k)].delayMilliseconds)
                         : std::nullopt});
    // The first picture is cached last, so that it stays longest: the window shows it, and
    // a run reads a file's pictures from the first on.
    for (int k = int(pictures.size()) - 1; k >= 0; --k)
        cache.insert({origin->id(), k}, pictures[size_t(k)].picture);
    // front() below needs at least one picture.
    if (pictures.empty())
        return {};
    return {int(pictures.size()), pictures.front().picture};
}

void PictureList::append(const QString &name, const QImage &picture)
{
    const auto origin = std::make_shared<const PictureOrigin>(picture);
    appendEntry({name, origin, 0, std::nullopt});
    cache.insert({origin->id(), 0}, picture);
}

std::optional<std::pair<QString, int>> PictureList::fileOf(int index) const
{
    const Entry entry = entryAt(index);
    if (const std::optional<QString> path = entry.origin->filePath())
        return std::pair(*path, entry.picture);
    return std::nullopt;
}

void PictureList::remove(int index)
{
    checkIndex(index);
    const std::lock_guard lock(mutex);
    const Entry &gone = entries[size_t(index)];
    // `gone` refers into the vector, so the cache must be cleared of it before the entry is
    // erased.
    cache.erase({gone.origin->id(), gone.picture});
    entries.erase(entries.begin() + index);
    counts.erase(counts.begin() + index);
    shows.erase(shows.begin() + index);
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

void PictureList::moveRows(int first, int last, int before)
{
    checkIndex(first);
    checkIndex(last);
    // `before` is a position in the old numbering, and size() means the end. From first to last +
    // 1 the rows would land where they already are.
    if (first > last || before < 0 || before > size() || (before >= first && before <= last + 1))
        return;
    const std::lock_guard lock(mutex);
    auto moveIn = [&](auto &items) {
        const auto begin = items.begin();
        // Rotating only the span between the old and new places leaves the other rows alone.
        // Moving rows 1 to 2 before 4 turns a b c d e into a d b c e.
        if (before < first)
            std::rotate(begin + before, begin + first, begin + last + 1);
        else
            std::rotate(begin + first, begin + last + 1, begin + before);
    };
    moveIn(entries);
    moveIn(counts);
}

void PictureList::reorder(const std::vector<std::size_t> &order)
{
    // The order is checked in full before anything changes, so a bad one leaves the list
    // untouched. The flags catch repeats and indices out of range, the size test below catches
    // omissions: of three entries, {0, 0, 1} fails at the second 0 and {0, 1} at the size.
    std::vector<bool> named(entries.size());
    for (const std::size_t k : order) {
        if (k >= named.size() || named[k])
            throw pictoreel::Error("The new order does not name every entry once");
        named[k] = true;
    }
    if (order.size() != entries.size())
        throw pictoreel::Error("The new order does not name every entry once");
    std::vector<Entry> newEntries;
    std::vector<std::int32_t> newCounts;
    for (const std::size_t k : order) {
        newEntries.push_back(entries[k]);
        newCounts.push_back(counts[k]);
    }
    const std::lock_guard lock(mutex);
    entries = std::move(newEntries);
    counts = std::move(newCounts);
}

void PictureList::setCount(int index, std::int32_t count)
{
    checkIndex(index);
    counts[size_t(index)] = count;
}

void PictureList::setOwnShow(int index, const std::optional<compose::PictureShow> &show)
{
    checkIndex(index);
    shows[size_t(index)] = show;
}

void PictureList::setAllCounts(std::int32_t count)
{
    counts.assign(counts.size(), count);
}

// Puts a picture held in memory in place of the entry's old source; its count and own show stay.
// Other entries from the same file keep the old origin.
void PictureList::setPicture(int index, const QImage &picture)
{
    checkIndex(index);
    const auto origin = std::make_shared<const PictureOrigin>(picture);
    {
        const std::lock_guard lock(mutex);
        Entry &entry = entries[size_t(index)];
        // Must come before the origin is replaced, since the key is built from the old one.
        cache.erase({entry.origin->id(), entry.picture});
        entry.origin = origin;
        entry.picture = 0;
    }
    cache.insert({origin->id(), 0}, picture);
}

void PictureList::clear()
{
    const std::lock_guard lock(mutex);
    entries.clear();
    counts.clear();
    shows.clear();
    cache.clear();
}

// Takes no lock itself, so entryAt() can call it while holding the mutex.
void PictureList::checkIndex(int index) const
{
    if (index < 0 || size_t(index) >= counts.size())
        throw pictoreel::Error("List index out of bounds (" + std::to_string(index) + ")");
}

// Returns a copy, whose shared origin stays alive even if another thread removes the entry
// meanwhile.
PictureList::Entry PictureList::entryAt(int index) const
{
    const std::lock_guard lock(mutex);
    checkIndex(index);
    return entries[size_t(index)];
}

// The one place where entries are added: all three vectors grow together, with a count of 1 and no
// own show.
void PictureList::appendEntry(Entry entry)
{
    const std::lock_guard lock(mutex);
    entries.push_back(std::move(entry));
    counts.push_back(1);
    shows.emplace_back();
}

void PictureList::swapEntries(int a, int b)
{
    const std::lock_guard lock(mutex);
    std::swap(entries[size_t(a)], entries[size_t(b)]);
    std::swap(counts[size_t(a)], counts[size_t(b)]);
    std::swap(shows[size_t(a)], shows[size_t(b)]);
}

// Caches what one read of a file gave, but only pictures that the list still uses and that come
// after the asked one. After asking for 2 with 3, 4 and 5 in the list, the order of insertion is
// 5, 4, 3, 2.
void PictureList::keepRead(const Entry &asked, const std::vector<QImage> &pictures) const
{
    std::vector<int> wanted;
    {
        const std::lock_guard lock(mutex);
        for (const Entry &entry : entries)
            if (entry.origin == asked.origin && entry.picture > asked.picture
                && size_t(entry.picture) < pictures.size())
                wanted.push_back(entry.picture);
    }
    // Farthest first, so that what is evicted to make room is what is needed last.
    std::sort(wanted.rbegin(), wanted.rend());
    for (int k : wanted)
        cache.insert({asked.origin->id(), k}, pictures[size_t(k)]);
    // Inserted last, the asked picture is the most recently used and so the last to be evicted.
    cache.insert({asked.origin->id(), asked.picture}, pictures[size_t(asked.picture)]);
}
