#pragma once

#include "fx/effect_render.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace fx {

// Renders the effects dialog's previews on a thread of their own, so the window keeps
// answering while a render runs. Only the newest request matters: a request supersedes the
// one waiting and calls off the one running, whose result is dropped.
//
// Threading contract: request, abandon, takeFinished and waitUntilIdle are called on the
// user interface thread; the worker touches nothing but the EffectRender, which only it
// uses once the renderer exists. Noise is drawn from a copy of the process-wide generator
// taken at the request, so the worker never races the window on the generator; the window
// takes the copy's state back when it shows the picture.
class PreviewRenderer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        int index = -1;
        int s = 0;
        int e = 0;
        int cx = 0;
        int cy = 0;
        std::uint32_t randomSeed = 0;
    };

    struct Outcome
    {
        Request request;
        QImage picture;
        QString error; // empty unless the render failed
        std::uint32_t randomSeedAfter = 0;
    };

    explicit PreviewRenderer(const QImage &incoming, QObject *parent = nullptr);
    ~PreviewRenderer() override;

    // The picture every render starts from (only read, so safe to share with the worker).
    const QImage &base() const { return render_.base(); }

    void request(const Request &request);
    // Drops the waiting request, calls off the running one and forgets a finished outcome
    // not yet taken.
    void abandon();
    // The outcome of the newest request, once it is finished and not yet taken.
    std::optional<Outcome> takeFinished();
    // Blocks until the newest request has finished (or there is none).
    void waitUntilIdle();

signals:
    // Queued to the user interface thread whenever an outcome is ready to take.
    void finished();

private:
    void work();

    EffectRender render_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Request> waiting_;
    std::optional<Outcome> finished_;
    std::uint64_t newest_ = 0; // serial of the newest request
    std::uint64_t waitingSerial_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::atomic<bool> cancelRunning_ {false};
    std::thread worker_;
};

} // namespace fx
