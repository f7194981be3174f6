/*
 * Hands prepared pictures to several threads and reads requested ones ahead in the background. An
 * entry in `held` that is not ready marks a picture as on its way: one thread loads it while
 * others wait on `changed` until store() fills it in. One mutex guards the map, the queue and the
 * stop flag, and is released during the reading itself.
 */
#include "compose/show_pictures.h"

namespace compose {

// The thread uses the other members at once, so `reader` must stay declared last.
ShowPictures::ShowPictures(const PictureSource &source, Read read)
    : source(source)
    , read(std::move(read))
    , reader([this] { readAheadLoop(); })
{ }

ShowPictures::~ShowPictures()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    reader.join();
}

ShowPicture ShowPictures::picture(int index)
{
    std::unique_lock lock(mutex);
    const auto found = held.find(index);
    if (found == held.end()) {
        // Claims the index under the lock, so a second caller waits instead of reading it again.
        held[index];
        lock.unlock();
        return load(index);
    }
    changed.wait(lock, [&] {
        const auto now = held.find(index);
        return now == held.end() || now->second.ready;
    });
    const auto now = held.find(index);
    // Let go of already while another thread waited: read it again.
    if (now == held.end()) {
        lock.unlock();
        return picture(index);
    }
    if (now->second.failure)
        std::rethrow_exception(now->second.failure);
    return now->second.picture;
}

void ShowPictures::readAhead(int index)
{
    if (index < 0 || index >= source.pictureCount())
        return;
    {
        const std::lock_guard lock(mutex);
        if (held.count(index))
            return;
        held[index];
        wanted.push_back(index);
    }
    changed.notify_all();
}

ShowPicture ShowPictures::load(int index)
{
    try {
        ShowPicture picture = read(index);
        store(index, picture, nullptr);
        return picture;
    } catch (...) {
        store(index, {}, std::current_exception());
        throw;
    }
}

// Beyond four entries the lowest go, stopping at one not ready or not below `index`: with 2 to 5
// held, storing 6 drops 2.
void ShowPictures::store(int index, ShowPicture picture, std::exception_ptr failure)
{
    {
        const std::lock_guard lock(mutex);
        Held &entry = held[index];
        entry.picture = std::move(picture);
        entry.failure = failure;
        entry.ready = true;
        // Workers still drawing from a picture let go keep their own copy of it.
        while (held.size() > heldPictures && held.begin()->first < index
               && held.begin()->second.ready)
            held.erase(held.begin());
    }
    changed.notify_all();
}

void ShowPictures::readAheadLoop()
{
    for (;;) {
        int index = 0;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stopping || !wanted.empty(); });
            if (stopping)
                return;
            index = wanted.front();
            wanted.pop_front();
        }
        // A failure is kept for the worker that asks for the picture.
        try {
            load(index);
        } catch (...) { }
    }
}

} // namespace compose
