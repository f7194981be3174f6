#pragma once

#include "compose/picture_source.h"

#include <QImage>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace compose {

// The pictures of a show as the frame workers need them, each read once while it is shown and
// the next one read ahead on a thread of its own. Pictures that move are kept at 24 bits, the
// form they are sampled from; still ones as the source gives them. Only a few are held: the
// lowest entries go first, since a show only moves forward. Safe to use from any thread.
class ShowPictures
{
public:
    // `moving[i]` says whether picture i of the source moves.
    ShowPictures(const PictureSource &source, std::vector<bool> moving);
    ~ShowPictures();
    ShowPictures(const ShowPictures &) = delete;
    ShowPictures &operator=(const ShowPictures &) = delete;

    // The picture, read now unless it is held or on its way; rethrows the error of reading it.
    QImage picture(int index);
    // Starts reading the picture in the background, if it is not held or on its way.
    void readAhead(int index);

private:
    struct Held
    {
        QImage picture;
        std::exception_ptr failure;
        bool ready = false;
    };

    QImage read(int index) const;
    void store(int index, QImage picture, std::exception_ptr failure);
    void readAheadLoop();

    static constexpr std::size_t heldPictures = 4;

    const PictureSource &source;
    const std::vector<bool> moving;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, Held> held; // also the pictures on their way, not ready yet
    std::deque<int> wanted;
    bool stopping = false;
    std::thread reader;
};

} // namespace compose
