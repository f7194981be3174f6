#pragma once

#include "player/dcaviplayer.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

// A shown window holding one player, with a log of the player's notifications ("open",
// "close", "start", "stop"), of the frames it drew and of the frame ticks that reached it after
// it stopped (each moves the position by one; how many there are depends on timing).
class PlayerHarness
{
public:
    PlayerHarness();
    ~PlayerHarness();

    // Opens the file and lets the window settle, then forgets what was logged so far.
    void open(const QString &fileName);
    void clearLogs();
    // Handles events until the player has stopped playing; false on time-out.
    bool waitForStop();

    std::unique_ptr<QWidget> window;
    TDCAVIPlayer *player;
    std::vector<std::string> events;
    std::vector<int> drawn;
    int ticksWhileStopped = 0;

private:
    std::unique_ptr<QObject> tickCounter;
};
