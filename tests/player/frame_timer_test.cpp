#include "player/frame_timer.h"
#include "player_fixtures.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class TickCounter : public QObject
{
public:
    int ticks = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != FrameTickEventType)
            return QObject::event(event);
        ++ticks;
        return true;
    }
};

TEST(FrameTimer, PostsOneTickPerPeriodUntilDestroyed)
{
    TickCounter counter;
    auto timer = std::make_unique<FrameTimer>(&counter, 2);
    ASSERT_TRUE(processEventsUntil([&] { return counter.ticks >= 5; }));
    timer.reset();
    // Ticks posted before the timer ended are still handled; none come after.
    QCoreApplication::sendPostedEvents(&counter, FrameTickEventType);
    const int handled = counter.ticks;
    QThread::msleep(20);
    QCoreApplication::sendPostedEvents(&counter, FrameTickEventType);
    EXPECT_EQ(counter.ticks, handled);
}

// A receiver that is slow to handle its ticks still gets every one of them.
TEST(FrameTimer, NeverMergesLateTicks)
{
    TickCounter counter;
    {
        FrameTimer timer(&counter, 1);
        // No events handled meanwhile. The timer thread posts every overdue tick the moment it
        // runs, so on a busy machine it need only run once in this time.
        QThread::msleep(200);
    }
    QCoreApplication::sendPostedEvents(&counter, FrameTickEventType);
    EXPECT_GE(counter.ticks, 10);
}

TEST(FrameTimer, RefusesAPeriodOfZero)
{
    EXPECT_FALSE(FrameTimer::acceptsPeriod(0));
    EXPECT_TRUE(FrameTimer::acceptsPeriod(1));
}

} // namespace
