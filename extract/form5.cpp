#include "extract/form5.h"

#include "player/dcaviplayer.h"

#include <QEvent>
#include <QHideEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

TForm5 *theCaptureWindow = nullptr;

// A place for `window` beside `anchor` on the anchor's screen: to its right when the window
// fits there, else to its left, else below it, and always inside the screen's free area.
QPoint placeBeside(const QWidget *window, const QWidget *anchor)
{
    const QRect around = anchor->frameGeometry();
    const QRect screen = anchor->screen()->availableGeometry();
    // The window frame is not known before the window is shown; leave room for a usual one.
    const QSize frame = window->frameGeometry().size().expandedTo(window->size() + QSize(8, 32));
    constexpr int gap = 8;
    QPoint place(around.right() + 1 + gap, around.top());
    if (place.x() + frame.width() > screen.right() + 1) {
        place.setX(around.left() - gap - frame.width());
        if (place.x() < screen.left())
            place = QPoint(around.left(), around.bottom() + 1 + gap);
    }
    place.setX(std::clamp(place.x(), screen.left(),
                          std::max(screen.left(), screen.right() + 1 - frame.width())));
    place.setY(std::clamp(place.y(), screen.top(),
                          std::max(screen.top(), screen.bottom() + 1 - frame.height())));
    return place;
}

} // namespace

TForm5::TForm5(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , Video_Player(new TDCAVIPlayer(this))
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("AVI Movie"));
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    Video_Player->setObjectName(QStringLiteral("Video_Player"));
    Video_Player->setGeometry(0, 0, 361, 153);
    Video_Player->SetTransparent(false);
    Video_Player->SetPosition(0);
    // The window follows the player, which takes the size of the video's frames.
    Video_Player->installEventFilter(this);
    move(398, 118);
    fitToPlayer();

    theCaptureWindow = this;
}

TForm5::~TForm5()
{
    if (theCaptureWindow == this)
        theCaptureWindow = nullptr;
}

void TForm5::fitToPlayer()
{
    resize(Video_Player->size());
}

bool TForm5::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Video_Player && event->type() == QEvent::Resize)
        fitToPlayer();
    // Once both are mapped, the window manager has placed them and their frames are known.
    if (event->type() == QEvent::Expose && anchor
        && (watched == windowHandle() || watched == anchor->windowHandle()))
        QMetaObject::invokeMethod(this, &TForm5::placeBesideAnchor, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void TForm5::showBeside(QWidget *anchor)
{
    // A window manager keeps a window above the one it is transient for.
    create();
    if (QWindow *above = anchor->window()->windowHandle())
        windowHandle()->setTransientParent(above);
    move(placeBeside(this, anchor));
    if (!isVisible()) {
        // A window manager may place a window itself when it maps it, whatever position was
        // asked before: it is placed again once mapped.
        this->anchor = anchor;
        windowHandle()->installEventFilter(this);
        if (QWindow *anchorWindow = anchor->window()->windowHandle())
            anchorWindow->installEventFilter(this);
        show();
    }
    raise();
}

void TForm5::placeBesideAnchor()
{
    if (!anchor)
        return;
    QWindow *anchorWindow = anchor->window()->windowHandle();
    if (!windowHandle()->isExposed() || (anchorWindow && !anchorWindow->isExposed()))
        return;
    windowHandle()->removeEventFilter(this);
    if (anchorWindow)
        anchorWindow->removeEventFilter(this);
    move(placeBeside(this, anchor));
    raise();
    anchor = nullptr;
}

void TForm5::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising hides the window spontaneously; only a real hide counts.
    if (event->spontaneous())
        return;
    // The window it was shown beside may go now.
    if (QWindow *window = windowHandle())
        window->setTransientParent(nullptr);
    emit FormHide();
}

TForm5 *frameCaptureWindow()
{
    return theCaptureWindow;
}

void GrabFrame(QImage &picture, int frame)
{
    TDCAVIPlayer *player = theCaptureWindow->Video_Player;
    player->SetStartFrame(frame);
    player->SetStopFrame(frame);
    player->Play(frame, frame, 1);
    player->Redraw();
    picture = player->RenderImage();
}
