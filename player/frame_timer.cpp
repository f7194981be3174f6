/*
 * Sleeps on a condition variable until each due time and posts a tick then; the destructor wakes
 * it early and joins.
 */
#include "player/frame_timer.h"

#include <QCoreApplication>

FrameTimer::FrameTimer(QObject *target, std::uint32_t periodMs)
    : target(target)
    , periodMs(periodMs)
    , thread([this] { run(); })
{ }

FrameTimer::~FrameTimer()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void FrameTimer::run()
{
    const auto period = std::chrono::milliseconds(periodMs);
    auto due = start + period;
    std::unique_lock lock(mutex);
    // A due time already past returns at once, so overdue ticks follow back to back.
    while (!wake.wait_until(lock, due, [this] { return stopping; })) {
        QCoreApplication::postEvent(target, new QEvent(FrameTickEventType));
        due += period;
    }
}
