/*
 * Puts one player in a shown window and turns what it reports into plain logs that a test can
 * compare. The player's callbacks and its frameDrawn signal append to the logs as they fire, and
 * an event filter counts late ticks on the side. Opening a file empties the logs, so a test opens
 * first, then plays, then waits for the stop.
 */
#include "player_harness.h"

#include "player_fixtures.h"

#include "player/frame_timer.h"

#include <QCoreApplication>

namespace {

class TickCounter : public QObject
{
public:
    explicit TickCounter(PlayerHarness &harness)
        : harness(harness)
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter runs before the player handles the tick, so the tick that itself ends
        // playback still finds the player active and is not counted.
        if (event->type() == FrameTickEventType && !harness.player->Active())
            ++harness.ticksWhileStopped;
        return false;
    }

private:
    PlayerHarness &harness;
};

} // namespace

PlayerHarness::PlayerHarness()
    : window(std::make_unique<QWidget>())
    , player(new TDCAVIPlayer(window.get()))
{
    window->resize(400, 300);
    player->SetTransparent(false);
    player->OnOpen = [this](TDCAVIPlayer *) { events.push_back("open"); };
    player->OnClose = [this](TDCAVIPlayer *) { events.push_back("close"); };
    player->OnStart = [this](TDCAVIPlayer *sender) {
        // Fires before the player counts as playing.
        events.push_back(sender->Active() ? "start while active" : "start");
    };
    // The state is part of the text, so a stop reported too early makes the comparison of events
    // fail.
    player->OnStop = [this](TDCAVIPlayer *sender) {
        events.push_back(sender->Active() ? "stop while active" : "stop");
    };
    QObject::connect(player, &TDCAVIPlayer::frameDrawn,
                     [this](int frame) { drawn.push_back(frame); });
    tickCounter = std::make_unique<TickCounter>(*this);
    player->installEventFilter(tickCounter.get());
    window->show();
}

PlayerHarness::~PlayerHarness()
{
    // The player reports its close while the logs still exist; a test may have closed its
    // window, and the player with it, already.
    if (window)
        player->removeEventFilter(tickCounter.get());
    // Members are destroyed in reverse order, which would take the logs away before the window and
    // its child, the player.
    window.reset();
}

void PlayerHarness::open(const QString &fileName)
{
    player->SetFileName(fileName);
    QCoreApplication::processEvents();
    clearLogs();
}

void PlayerHarness::clearLogs()
{
    events.clear();
    drawn.clear();
    ticksWhileStopped = 0;
}

bool PlayerHarness::waitForStop()
{
    return processEventsUntil([this] { return !player->Active(); });
}
