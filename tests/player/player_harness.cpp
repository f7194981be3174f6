/*
 * Builds a window with one player in it, routes the player's callbacks and frameDrawn signal into
 * two logs, and takes both down in an order that keeps the logs valid.
 */
#include "player_harness.h"

#include "player_fixtures.h"

#include <QCoreApplication>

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
    player->OnStop = [this](TDCAVIPlayer *sender) {
        events.push_back(sender->Active() ? "stop while active" : "stop");
    };
    QObject::connect(player, &TDCAVIPlayer::frameDrawn,
                     [this](int frame) { drawn.push_back(frame); });
    window->show();
}

// Members die in reverse order of declaration, so without the reset the logs would go before the
// window, and the close callback would write to a destroyed vector.
PlayerHarness::~PlayerHarness()
{
    // The player reports its close while the logs still exist.
    window.reset();
}

void PlayerHarness::open(const QString &fileName)
{
    player->SetFileName(fileName);
    // Handles the paint caused by opening now, so that its frame does not turn up in a test's log
    // later.
    QCoreApplication::processEvents();
    clearLogs();
}

void PlayerHarness::clearLogs()
{
    events.clear();
    drawn.clear();
}

bool PlayerHarness::waitForStop()
{
    return processEventsUntil([this] { return !player->Active(); });
}
