#pragma once

#include <QEvent>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class QObject;

// The frame tick posted to the player by its timer thread.
inline const QEvent::Type FrameTickEventType
    = static_cast<QEvent::Type>(QEvent::registerEventType());

// A periodic timer on its own thread that only posts a frame tick to its target. Ticks are
// due on a fixed schedule (start + n * period), so a late tick does not shift the next ones;
// every tick is posted, none merged. Destroying the timer stops it; ticks already posted stay
// queued and are handled normally.
class FrameTimer
{
public:
    // A period of 0 ms is refused, as the platform's timer service refuses it.
    static bool acceptsPeriod(std::uint32_t periodMs) { return periodMs > 0; }

    FrameTimer(QObject *target, std::uint32_t periodMs);
    ~FrameTimer();

    FrameTimer(const FrameTimer &) = delete;
    FrameTimer &operator=(const FrameTimer &) = delete;

private:
    void run();

    QObject *target;
    std::uint32_t periodMs;
    // Ticks are due from here, when the timer is made: a thread slow to start on a busy
    // machine must not shift the whole schedule.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};
