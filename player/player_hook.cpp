/*
 * Keeps the list of players and one event filter on the application. A paint or resize of a widget
 * that lies behind a visible transparent player, and overlaps it on screen, marks that player's
 * background stale and schedules its repaint. Painting done inside a SnapshotScope is ignored,
 * since it would otherwise make the snapshot stale again.
 */
#include "player/player_hook.h"

#include "player/dcaviplayer.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <memory>

namespace {

std::vector<TDCAVIPlayer *> &players()
{
    static std::vector<TDCAVIPlayer *> list;
    return list;
}

std::unique_ptr<PlayerHook> &hook()
{
    static std::unique_ptr<PlayerHook> instance;
    return instance;
}

// True when `widget` is drawn before `player` inside their common ancestor, so that what it
// shows can lie under the player. Widgets drawn later cover the player and are no background.
bool drawnBefore(const QWidget *widget, const TDCAVIPlayer *player)
{
    // Climbs from the player until an ancestor also holds the widget, then compares the two
    // branches, as siblings are drawn in child order. With children [A, player, B], A at 0 is
    // before the player at 1 and B at 2 is not. A widget inside the player shares its branch, so
    // the indexes are equal and the answer is false.
    const QWidget *ancestor = player->parentWidget();
    const QWidget *playerBranch = player;
    while (ancestor) {
        const QWidget *widgetBranch = widget;
        while (widgetBranch && widgetBranch->parentWidget() != ancestor)
            widgetBranch = widgetBranch->parentWidget();
        if (widgetBranch) {
            const QObjectList &children = ancestor->children();
            return children.indexOf(widgetBranch) < children.indexOf(playerBranch);
        }
        // The player's own ancestor is painted before its children.
        if (widget == ancestor)
            return true;
        playerBranch = ancestor;
        ancestor = ancestor->parentWidget();
    }
    return false;
}

bool matters(const QWidget *target, const TDCAVIPlayer *player)
{
    if (target == player->parentWidget())
        return true;
    // Another player counts as background only when it is the direct parent, which was accepted
    // above.
    return !qobject_cast<const TDCAVIPlayer *>(target) && target->window() == player->window()
        && drawnBefore(target, player);
}

QRect screenRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

void PlayerHook::add(TDCAVIPlayer *player)
{
    players().push_back(player);
    if (!hook() && qApp) {
        hook() = std::make_unique<PlayerHook>();
        qApp->installEventFilter(hook().get());
    }
}

void PlayerHook::remove(TDCAVIPlayer *player)
{
    auto &list = players();
    list.erase(std::remove(list.begin(), list.end(), player), list.end());
    if (list.empty() && hook()) {
        if (qApp)
            qApp->removeEventFilter(hook().get());
        hook().reset();
    }
}

bool PlayerHook::installed()
{
    return hook() != nullptr;
}

bool PlayerHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint && event->type() != QEvent::Resize)
        return false;
    if (snapshotDepth > 0 || !watched->isWidgetType())
        return false;
    const auto *target = static_cast<const QWidget *>(watched);
    for (TDCAVIPlayer *player : players()) {
        if (!player->Transparent() || !player->isVisible() || player == target)
            continue;
        // Global coordinates make widgets with different parents comparable.
        if (matters(target, player) && screenRect(target).intersects(screenRect(player))) {
            player->MarkBackgroundStale();
            // This queues a paint instead of painting here, inside another widget's event. The
            // player's own paint was skipped above, or each repaint would ask for the next.
            player->update();
        }
    }
    return false;
}
