// Transparent drawing: frames laid over a snapshot of what the parent shows under the
// control, with the frame's bottom-left colour as the key that lets the snapshot through.

#include "player/dcaviplayer.h"
#include "player/player_hook.h"

#include <QPainter>

void TDCAVIPlayer::CaptureBackground()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    FBusy = true;
    PlayerHook::SnapshotScope snapshot;
    if (FBackground.size() != size())
        FBackground = QImage(size(), QImage::Format_RGB32);
    FBackground.fill(parent->palette().color(QPalette::Window));
    QPainter painter(&FBackground);
    const QRect bounds = geometry();
    parent->render(&painter, QPoint(), QRegion(bounds), QWidget::DrawWindowBackground);
    // The siblings drawn before the control lie under it; those after it cover it anyway.
    for (QObject *child : parent->children()) {
        if (child == this)
            break;
        auto *sibling = qobject_cast<QWidget *>(child);
        if (!sibling || sibling->isWindow() || !sibling->isVisible()
            || !sibling->geometry().intersects(bounds))
            continue;
        sibling->render(&painter, sibling->pos() - bounds.topLeft(), QRegion(),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    FBusy = false;
}

void TDCAVIPlayer::DrawKeyed(QPainter &painter, const QImage *frame, const Layout &layout)
{
    QImage composed = FBackground; // detaches when the frame is laid over it
    if (frame && layout.drawnWidth > 0 && layout.drawnHeight > 0) {
        const QImage source = frame->copy(0, 0, layout.frameWidth, layout.frameHeight);
        QImage scaled = source.size() == QSize(layout.drawnWidth, layout.drawnHeight)
            ? source.convertToFormat(QImage::Format_ARGB32)
            : source
                  .scaled(layout.drawnWidth, layout.drawnHeight, Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32);
        // Pixels of the key colour keep the snapshot; all others take the frame.
        const QRgb key = scaled.pixel(0, layout.drawnHeight - 1);
        for (int y = 0; y < scaled.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(scaled.scanLine(y));
            for (int x = 0; x < scaled.width(); ++x)
                row[x] = row[x] == key ? 0 : (row[x] | 0xFF000000u);
        }
        QPainter composer(&composed);
        composer.drawImage(layout.left, layout.top, scaled);
    }
    painter.drawImage(0, 0, composed);
}

void TDCAVIPlayer::RefreshPlayersAbove()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    const QObjectList &children = parent->children();
    for (qsizetype i = children.size() - 1; i >= 0 && children[i] != this; --i) {
        auto *player = qobject_cast<TDCAVIPlayer *>(children[i]);
        if (!player || !player->isVisible() || player->FLoading)
            continue;
        player->FBackgroundStale = true;
        player->update();
    }
}
