#include "extract/form5.h"

#include "player/dcaviplayer.h"

#include <QEvent>
#include <QHideEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

TForm5 *theCaptureWindow = nullptr;

constexpr int gap = 8;

struct Placement
{
    QPoint place; // of the window's frame
    double scale = 1; // of the video inside it, at most 1
};

// A place for a window of `content` size (plus `frame` around it) beside `around`, inside the
// screen's free area: to the right when it fits there, else to the left, below or above; when
// it fits nowhere, on the side where it is scaled down least.
Placement placeBeside(QSize content, QSize frame, QRect around, QRect screen)
{
    const QRect sides[] = {
        QRect(QPoint(around.right() + 1 + gap, screen.top()), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(around.left() - 1 - gap, screen.bottom())),
        QRect(QPoint(screen.left(), around.bottom() + 1 + gap), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(screen.right(), around.top() - 1 - gap)),
    };
    int best = 0;
    double bestScale = -1;
    for (int side = 0; side < 4; ++side) {
        const double scale
            = std::min({1.0, double(sides[side].width() - frame.width()) / content.width(),
                        double(sides[side].height() - frame.height()) / content.height()});
        if (scale > bestScale) {
            best = side;
            bestScale = scale;
        }
        if (scale >= 1)
            break;
    }
    // No room beside it at all: scaled to the screen, over the anchor if it must be.
    const QRect area = bestScale > 0 ? sides[best] : screen;
    const double scale = bestScale > 0
        ? bestScale
        : std::min({1.0, double(screen.width() - frame.width()) / content.width(),
                    double(screen.height() - frame.height()) / content.height()});
    const QSize outer = (QSizeF(content) * scale).toSize() + frame;
    QPoint place(area.left(), area.top());
    if (bestScale > 0 && best == 1)
        place.setX(area.right() + 1 - outer.width());
    if (bestScale > 0 && best == 3)
        place.setY(area.bottom() + 1 - outer.height());
    if (bestScale > 0 && best < 2)
        place.setY(around.top());
    if (bestScale > 0 && best >= 2)
        place.setX(around.left());
    place.setX(std::clamp(place.x(), area.left(),
                          std::max(area.left(), area.right() + 1 - outer.width())));
    place.setY(std::clamp(place.y(), area.top(),
                          std::max(area.top(), area.bottom() + 1 - outer.height())));
    return {place, scale};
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
    if (!grabbing)
        resize(Video_Player->size());
}

void TForm5::fitBeside(const QWidget *anchor)
{
    // The window frame is not known before the window is shown; leave room for a usual one.
    const QSize frame = (frameGeometry().size() - size()).expandedTo(QSize(8, 32));
    const Placement placement = placeBeside(videoSize, frame, anchor->frameGeometry(),
                                            anchor->screen()->availableGeometry());
    const bool scaled = placement.scale < 1;
    scaledDown = scaled;
    // A video larger than the free area is shown scaled down; frames are grabbed at its size.
    Video_Player->SetAutoSize(!scaled);
    Video_Player->SetStretch(scaled);
    if (scaled)
        Video_Player->resize((QSizeF(videoSize) * placement.scale).toSize().expandedTo({1, 1}));
    move(placement.place);
}

QImage TForm5::grabFrame(int frame)
{
    TDCAVIPlayer *player = Video_Player;
    player->SetStartFrame(frame);
    player->SetStopFrame(frame);
    const QSize shown = player->size();
    const bool scaled = scaledDown && shown != videoSize;
    if (scaled) {
        grabbing = true;
        player->resize(videoSize);
    }
    player->Play(frame, frame, 1);
    player->Redraw();
    QImage picture = player->RenderImage();
    if (scaled) {
        player->resize(shown);
        grabbing = false;
    }
    return picture;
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
    // The player takes the video's own size first; the window may then show it smaller.
    Video_Player->SetStretch(false);
    Video_Player->SetAutoSize(true);
    videoSize = Video_Player->size();
    fitBeside(anchor);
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
    fitBeside(anchor);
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
    picture = theCaptureWindow->grabFrame(frame);
}
