#include "player/dcaviplayer.h"

#include "player/audio_play.h"
#include "player/dib_image.h"
#include "player/frame_timer.h"
#include "player/player_hook.h"
#include "player/wave_block.h"
#include "vfw/avifile.h"
#include "vfw/frame_decoder.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Sets a flag for the life of the guard, clearing it on every way out.
class FlagGuard
{
public:
    explicit FlagGuard(bool &flag)
        : flag(flag)
    {
        flag = true;
    }
    ~FlagGuard() { flag = false; }

private:
    bool &flag;
};

// `from` minus `removed` when the difference is a rectangle, else `from` whole.
QRect subtractRect(const QRect &from, const QRect &removed)
{
    const QRegion rest = QRegion(from).subtracted(removed);
    return rest.rectCount() == 1 ? rest.boundingRect() : from;
}

QSize streamFrameSize(const vfw::AVISTREAMINFO &info)
{
    return QSize(info.rcFrame.right - info.rcFrame.left, info.rcFrame.bottom - info.rcFrame.top);
}

} // namespace

TDCAVIPlayer::TDCAVIPlayer(QWidget *owner)
    : QWidget(owner)
{
    resize(100, 50);
    // Every paint covers the whole control; what it does not draw keeps the last picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    vfw::AVIFileInit();
    FAudioPlay = std::make_unique<TAudioPlay>();
    PlayerHook::add(this);
}

TDCAVIPlayer::~TDCAVIPlayer()
{
    Stop();
    PlayerHook::remove(this);
    FBackground = QImage();
    CloseFile();
    FAudioPlay.reset();
    vfw::AVIFileExit();
}

QColor TDCAVIPlayer::Color() const
{
    return palette().color(QPalette::Window);
}

void TDCAVIPlayer::SetActive(bool value)
{
    if (value == FActive)
        return;
    if (FLoading) {
        FActive = value;
        return;
    }
    if (value)
        Play(FStartFrame, FStopFrame, FRepetitions);
    else
        Stop();
}

void TDCAVIPlayer::SetAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    FitToFrame();
}

void TDCAVIPlayer::SetCenter(bool value)
{
    if (value == FCenter)
        return;
    FCenter = value;
    if (!FTransparent)
        update();
    Redraw();
}

void TDCAVIPlayer::SetFileName(const QString &value)
{
    if (value == FFileName)
        return;
    FFileName = value;
    if (FLoading)
        return;
    const bool wasPlaying = IsPlaying();
    CloseFile();
    OpenFile();
    update();
    Redraw();
    if (FFileName.isEmpty()) {
        FBackgroundStale = true;
        if (QWidget *parent = parentWidget())
            parent->repaint();
    }
    if (wasPlaying)
        SetActive(true);
}

void TDCAVIPlayer::SetRepetitions(int value)
{
    FRepetitions = value;
}

void TDCAVIPlayer::SetStartFrame(int value)
{
    if (value == FStartFrame)
        return;
    FStartFrame = ClampFrame(value);
}

void TDCAVIPlayer::SetStopFrame(int value)
{
    if (value == FStopFrame)
        return;
    FStopFrame = ClampFrame(value);
}

void TDCAVIPlayer::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    update();
    Redraw();
}

void TDCAVIPlayer::SetStretch(bool value)
{
    if (value == FStretch)
        return;
    FStretch = value;
    if (FLoading)
        return;
    if (!value)
        update();
    if (!IsPlaying())
        Redraw();
}

void TDCAVIPlayer::SetPlaySound(bool value)
{
    if (value == FPlaySound)
        return;
    FPlaySound = value;
    if (!IsPlaying())
        return;
    if (value)
        StartSound(FPosition, FStopFrame);
    else
        FAudioPlay->Stop();
}

void TDCAVIPlayer::SetPosition(int value)
{
    if (value == FPosition)
        return;
    Stop();
    FPosition = ClampFrame(value);
    update();
}

int TDCAVIPlayer::ClampFrame(int value) const
{
    if (!FFileOpen)
        return value;
    if (value > FFrameCount - 1)
        value = FFrameCount - 1;
    return value < 0 ? 0 : value;
}

void TDCAVIPlayer::BeginLoad()
{
    FLoading = true;
}

void TDCAVIPlayer::Loaded()
{
    FLoading = false;
    if (!FFileName.isEmpty()) {
        FRepaintParent = false;
        const int storedStart = FStartFrame;
        const int storedStop = FStopFrame;
        OpenFile();
        FStartFrame = storedStart;
        FStopFrame = storedStop;
        FRepaintParent = true;
    }
    if (FActive) {
        if (FFileOpen) {
            FActive = false; // so that Play's own Stop does not report a stop
            Play(FStartFrame, FStopFrame, FRepetitions);
        } else {
            FActive = false;
        }
    }
}

void TDCAVIPlayer::OpenFile()
{
    if (FFileName.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(FFileName);
    if (vfw::AVIFileOpen(&FAviFile, name.constData(), vfw::OF_READ, nullptr) != vfw::AVIERR_OK) {
        FAviFile = nullptr;
        return;
    }
    if (vfw::AVIFileGetStream(FAviFile, &FVideoStream, vfw::streamtypeVIDEO, 0) != vfw::AVIERR_OK) {
        FVideoStream = nullptr;
        ReleaseFile();
        return;
    }
    // 32-bit top-down rows: the layout of the picture drawn, so frames are drawn as they are.
    FFrameDecoder = vfw::openTopDownFrames(FVideoStream, 32);
    if (!FFrameDecoder) {
        ReleaseFile();
        return;
    }
    if (vfw::AVIFileGetStream(FAviFile, &FAudioStream, vfw::streamtypeAUDIO, 0) != vfw::AVIERR_OK)
        FAudioStream = nullptr;

    vfw::AVISTREAMINFO info;
    vfw::AVIStreamInfo(FVideoStream, &info, sizeof info);
    FFrameCount = std::int32_t(info.dwLength);
    const QSize size = streamFrameSize(info);
    FFrameWidth = size.width();
    FFrameHeight = size.height();
    FStartFrame = std::int32_t(info.dwStart);
    FStopFrame = FFrameCount - 1;
    FPosition = std::int32_t(info.dwStart);

    FFileOpen = true;
    FitToFrame();
    FBackgroundStale = true;
    update();
    DoOpen();
}

// Gives up every AVI reference held, streams before the file they came from.
void TDCAVIPlayer::ReleaseFile()
{
    FFrameImage = QImage(); // it may show the decoder's own memory
    if (FFrameDecoder)
        vfw::AVIStreamGetFrameClose(FFrameDecoder);
    if (FAudioStream)
        vfw::AVIStreamRelease(FAudioStream);
    if (FVideoStream)
        vfw::AVIStreamRelease(FVideoStream);
    if (FAviFile)
        vfw::AVIFileRelease(FAviFile);
    FFrameDecoder = nullptr;
    FAudioStream = nullptr;
    FVideoStream = nullptr;
    FAviFile = nullptr;
}

void TDCAVIPlayer::CloseFile()
{
    if (!FFileOpen)
        return;
    if (IsPlaying())
        Stop();
    ReleaseFile();
    FFileOpen = false;
    FFrameCount = 0;
    DoClose();
}

void TDCAVIPlayer::DoOpen()
{
    if (OnOpen)
        OnOpen(this);
}

void TDCAVIPlayer::DoClose()
{
    if (OnClose)
        OnClose(this);
}

void TDCAVIPlayer::DoStart()
{
    if (OnStart)
        OnStart(this);
}

void TDCAVIPlayer::DoStop()
{
    if (OnStop)
        OnStop(this);
}

TDCAVIPlayer::Layout TDCAVIPlayer::CalcLayout() const
{
    Layout layout;
    layout.frameWidth = FFileOpen ? FFrameWidth : width();
    layout.frameHeight = FFileOpen ? FFrameHeight : height();
    if (!FStretch && FCenter) {
        layout.left = (width() - layout.frameWidth) / 2;
        layout.top = (height() - layout.frameHeight) / 2;
    }
    layout.drawnWidth = FStretch ? width() : layout.frameWidth;
    layout.drawnHeight = FStretch ? height() : layout.frameHeight;
    return layout;
}

void TDCAVIPlayer::FitToFrame()
{
    if (!FAutoSize || !FFileOpen)
        return;
    vfw::AVISTREAMINFO info;
    vfw::AVIStreamInfo(FVideoStream, &info, sizeof info);
    QWidget *parent = parentWidget();
    const bool repaintParent = FRepaintParent && parent;
    if (repaintParent)
        parent->setUpdatesEnabled(false);
    const QRect oldBounds = geometry();
    setGeometry(QRect(oldBounds.topLeft(), streamFrameSize(info)));
    if (!repaintParent)
        return;
    parent->setUpdatesEnabled(true);
    const QRect uncovered = subtractRect(oldBounds, geometry());
    parent->update(uncovered);
    for (QObject *child : parent->children()) {
        auto *sibling = qobject_cast<QWidget *>(child);
        if (sibling && sibling != this && !sibling->isWindow()
            && sibling->geometry().intersects(uncovered))
            sibling->update();
    }
}

bool TDCAVIPlayer::CanDraw() const
{
    return !FBusy && !FLoading && parentWidget() && isVisible();
}

void TDCAVIPlayer::Redraw()
{
    if (!CanDraw())
        return;
    if (!FPaintPainter) {
        // Draws through a paint of its own, at once.
        repaint();
        return;
    }
    if (FTransparent || FFileOpen)
        DrawFrame(*FPaintPainter);
    else
        FPaintPainter->fillRect(rect(), Color());
}

const QImage *TDCAVIPlayer::DecodeCurrentFrame()
{
    if (!FFrameDecoder)
        return nullptr;
    const void *dib = vfw::AVIStreamGetFrame(FFrameDecoder, FPosition);
    if (!dib || !(wrapDecodedFrame(dib, FFrameImage) || imageFromPackedDib(dib, FFrameImage)))
        return nullptr;
    return &FFrameImage;
}

void TDCAVIPlayer::DrawFrame(QPainter &painter)
{
    if (!CanDraw())
        return;
    if (FTransparent && (FBackgroundStale || !IsPlaying())) {
        CaptureBackground();
        FBackgroundStale = false;
    }
    FlagGuard busy(FBusy);
    const QImage *frame = DecodeCurrentFrame();
    const Layout layout = CalcLayout();
    if (FTransparent)
        DrawKeyed(painter, frame, layout);
    else
        DrawOpaque(painter, frame, layout);
    if (frame)
        emit frameDrawn(FPosition);
}

void TDCAVIPlayer::DrawOpaque(QPainter &painter, const QImage *frame, const Layout &layout)
{
    if (!frame)
        return;
    const QRect target(layout.left, layout.top, layout.drawnWidth, layout.drawnHeight);
    const QRect source(0, 0, layout.frameWidth, layout.frameHeight);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != source.size());
    painter.drawImage(target, *frame, source);
}

void TDCAVIPlayer::EraseBackground(QPainter &painter)
{
    if (!CanDraw() || FTransparent || FStretch)
        return;
    const Layout layout = CalcLayout();
    const int x = layout.left;
    const int y = layout.top;
    const int right = x + layout.frameWidth;
    const int bottom = y + layout.frameHeight;
    const QColor colour = Color();
    const auto band = [&](int left, int top, int bandRight, int bandBottom) {
        const QRect area(QPoint(left, top), QPoint(bandRight - 1, bandBottom - 1));
        if (area.isValid())
            painter.fillRect(area, colour);
    };
    band(0, 0, width(), y);
    band(0, y, x, height());
    band(x, bottom, width(), height());
    band(right, y, width(), bottom);
}

void TDCAVIPlayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FPaintPainter = &painter;
    EraseBackground(painter);
    Redraw();
    FPaintPainter = nullptr;
}

QImage TDCAVIPlayer::RenderImage()
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Color());
    render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

void TDCAVIPlayer::resizeEvent(QResizeEvent *event)
{
    {
        FlagGuard busy(FBusy);
        FBackground = QImage();
        QWidget::resizeEvent(event);
        FBackgroundStale = true;
    }
    FitToFrame();
    if (!IsPlaying())
        Redraw();
    RefreshPlayersAbove();
}

void TDCAVIPlayer::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    FBackgroundStale = true;
    Redraw();
    RefreshPlayersAbove();
}

bool TDCAVIPlayer::event(QEvent *event)
{
    if (event->type() == FrameTickEventType) {
        FrameTick();
        return true;
    }
    if (event->type() == WaveDoneEvent::EventType) {
        FAudioPlay->BufferDone(static_cast<WaveDoneEvent *>(event)->takeBlock());
        return true;
    }
    return QWidget::event(event);
}
