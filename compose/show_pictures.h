#pragma once

#include "compose/picture_source.h"

#include <QImage>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace compose {

// A picture as the frames draw it: as the source gave it, or for a picture that moves, at 24
// bits and possibly shrunk once for all its frames.
struct ShowPicture
{
    QImage picture;
    QSize sourceSize; // the picture's own size, which its motion is given in
    QSizeF shrink {1, 1}; // source pixels per pixel of `picture`, along each axis
};

// The pictures of a show as the frame workers need them, each read and prepared once while it
// is shown, and the next one ahead on a thread of its own. Only a few are held: the lowest
// entries go first, since a show only moves forward. Safe to use from any thread.
class ShowPictures
{
public:
    // `read` reads picture i of the source and makes it ready for its frames.
    using Read = std::function<ShowPicture(int index)>;
    ShowPictures(const PictureSource &source, Read read);
    ~ShowPictures();
    ShowPictures(const ShowPictures &) = delete;
    ShowPictures &operator=(const ShowPictures &) = delete;

    // The picture, read now unless it is held or on its way; rethrows the error of reading it.
    ShowPicture picture(int index);
    // Starts reading the picture in the background, if it is not held or on its way.
    void readAhead(int index);

private:
    struct Held
    {
        ShowPicture picture;
        std::exception_ptr failure;
        bool ready = false;
    };

    // Reads and prepares the picture and keeps it, or the error that stopped it, for all.
    ShowPicture load(int index);
    void store(int index, ShowPicture picture, std::exception_ptr failure);
    void readAheadLoop();

    static constexpr std::size_t heldPictures = 4;

    const PictureSource &source;
    const Read read;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, Held> held; // also the pictures on their way, not ready yet
    std::deque<int> wanted;
    bool stopping = false;
    std::thread reader;
};

} // namespace compose
