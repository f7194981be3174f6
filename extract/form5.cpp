#include "extract/form5.h"

#include "player/dcaviplayer.h"

#include <QEvent>
#include <QHideEvent>

namespace {

TForm5 *theCaptureWindow = nullptr;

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
    return QWidget::eventFilter(watched, event);
}

void TForm5::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising hides the window spontaneously; only a real hide counts.
    if (!event->spontaneous())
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
