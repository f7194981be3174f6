#pragma once

#include <QObject>

#include <vector>

class TDCAVIPlayer;

// The live players in creation order and the one application-wide event filter they share:
// it watches paints and resizes of the widgets behind transparent players and tells those
// players that their background snapshot is stale. Installed with the first player, removed
// with the last.
class PlayerHook : public QObject
{
public:
    static void add(TDCAVIPlayer *player);
    static void remove(TDCAVIPlayer *player);
    static bool installed();

    // While a player renders its parent into a snapshot, the paints that causes are its own.
    class SnapshotScope
    {
    public:
        SnapshotScope() { ++snapshotDepth; }
        ~SnapshotScope() { --snapshotDepth; }
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static inline int snapshotDepth = 0;
};
