/*
 * Turns settings, file changes and window events into one up-to-date picture. Setters store a
 * value and, where it shows, ask RefreshPicture for a paint; paintEvent then erases the bands
 * around the frame, decodes the frame at FPosition and draws it plain or over a snapshot of the
 * background. FBusy is shared by drawing, capturing and resizing, and keeps them from starting a
 * second drawing inside the first. FBackgroundStale tells the next transparent drawing to capture
 * again. Between BeginLoad and Loaded the file stays unopened, and Loaded then applies what was
 * stored.
 */
#include "player/dcaviplayer.h"

#include "player/audio_play.h"
#include "player/frame_timer.h"
#include "player/open_video.h"
#include "player/player_hook.h"
#include "player/wave_block.h"
#include "vfw/avifile.h"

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
    // Shrinking 100 x 50 to 80 x 50 leaves one 20 x 50 strip, which is returned. Shrinking both
    // ways leaves an L of two rectangles, and full cover leaves none; both give `from` whole.
    const QRegion rest = QRegion(from).subtracted(removed);
    return rest.rectCount() == 1 ? rest.boundingRect() : from;
}

} // namespace

TDCAVIPlayer::TDCAVIPlayer(QWidget *owner)
    : QWidget(owner)
{
    resize(100, 50);
    // Every paint covers the whole control; what it does not draw keeps the last picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Paired with AVIFileExit in the destructor, once per control.
    vfw::AVIFileInit();
    FAudioPlay = std::make_unique<TAudioPlay>();
    PlayerHook::add(this);
}

TDCAVIPlayer::~TDCAVIPlayer()
{
    // Stop uses FAudioPlay, and CloseFile releases the streams, so both must run before the sound
    // player goes and before AVIFileExit. OnStop and OnClose can therefore still be called during
    // destruction.
    Stop();
    PlayerHook::remove(this);
    FBackground = QImage();
    CloseFile();
    FAudioPlay.reset();
    vfw::AVIFileExit();
}

int TDCAVIPlayer::FrameCount() const
{
    return FVideo ? FVideo->frameCount() : 0;
}

QColor TDCAVIPlayer::Color() const
{
    return palette().color(QPalette::Window);
}

void TDCAVIPlayer::SetActive(bool value)
{
    if (value == Active())
        return;
    if (FLoading) {
        // Active() reads this flag too, so storing false after true cancels the pending start.
        FPlayWhenLoaded = value;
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
    RefreshPicture(Refresh::Now);
}

void TDCAVIPlayer::SetFileName(const QString &value)
{
    if (value == FFileName)
        return;
    FFileName = value;
    if (FLoading)
        return;
    // Read before CloseFile, which stops playback and would lose the answer.
    const bool wasPlaying = IsPlaying();
    CloseFile();
    OpenFile();
    RefreshPicture(Refresh::Now);
    if (FFileName.isEmpty()) {
        FBackgroundStale = true;
        if (QWidget *parent = parentWidget())
            parent->repaint();
    }
    // Plays the range OpenFile has just set from the new file. If the file did not open, Play
    // returns without starting.
    if (wasPlaying)
        SetActive(true);
}

void TDCAVIPlayer::SetRepetitions(int value)
{
    // Read at the next start; a running playback counts down its own FRepetitionsLeft.
    FRepetitions = value;
}

void TDCAVIPlayer::SetStartFrame(int value)
{
    if (value == FStartFrame)
        return;
    // A running playback takes the new value at its next rewind, whereas a new FStopFrame counts
    // from the next tick.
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
    RefreshPicture(Refresh::Now);
}

void TDCAVIPlayer::SetStretch(bool value)
{
    if (value == FStretch)
        return;
    FStretch = value;
    if (FLoading)
        return;
    // While playing, the next tick draws the frame; only the bands around it need a paint.
    if (!IsPlaying())
        RefreshPicture(Refresh::Now);
    else if (!value)
        RefreshPicture(Refresh::NextPaint);
}

void TDCAVIPlayer::SetPlaySound(bool value)
{
    if (value == FPlaySound)
        return;
    FPlaySound = value;
    if (!IsPlaying())
        return;
    // Starts at the frame now shown, not at the start of the range, so that sound joins the
    // picture in mid-pass.
    if (value)
        StartSound(FPosition, FStopFrame);
    else
        FAudioPlay->Stop();
}

void TDCAVIPlayer::SetPosition(int value)
{
    if (value == FPosition)
        return;
    // Moving to another frame ends playback, and OnStop is called before FPosition changes.
    // Setting the current position again leaves playback running.
    Stop();
    FPosition = ClampFrame(value);
    RefreshPicture(Refresh::NextPaint);
}

int TDCAVIPlayer::ClampFrame(int value) const
{
    // With no file there is no range to cut to, so the value is kept as given. With 10 frames
    // open, 12 becomes 9 and -3 becomes 0; a stream of no frames gives 0.
    if (!FVideo)
        return value;
    if (value > FVideo->frameCount() - 1)
        value = FVideo->frameCount() - 1;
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
        // Keeps FitToFrame from freezing the parent and repainting the siblings while settings are
        // applied.
        FRepaintParent = false;
        const int storedStart = FStartFrame;
        const int storedStop = FStopFrame;
        OpenFile();
        // OpenFile has overwritten both with the file's own range. An OnOpen handler runs inside
        // OpenFile and so still sees that range.
        FStartFrame = storedStart;
        FStopFrame = storedStop;
        FRepaintParent = true;
    }
    // The flag is cleared even when no file opened, so Active() depends on FState alone from here
    // on.
    if (std::exchange(FPlayWhenLoaded, false) && FVideo)
        Play(FStartFrame, FStopFrame, FRepetitions);
}

void TDCAVIPlayer::OpenFile()
{
    // An open video is kept, so changing files takes a CloseFile first.
    if (FVideo)
        return;
    FVideo = OpenVideo::open(FFileName);
    if (!FVideo)
        return;
    FState = PlayerState::Stopped;
    FStartFrame = FVideo->firstFrame();
    FStopFrame = FVideo->frameCount() - 1;
    FPosition = FVideo->firstFrame();
    FitToFrame();
    FBackgroundStale = true;
    RefreshPicture(Refresh::NextPaint);
    DoOpen();
}

void TDCAVIPlayer::CloseFile()
{
    if (!FVideo)
        return;
    // Stop must come while FVideo exists: it ends the sound taken from the video's audio stream
    // and repaints the current frame.
    Stop();
    FVideo.reset();
    FState = PlayerState::Closed;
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
    // Without a video the control's own size stands in, which leaves EraseBackground no bands to
    // fill.
    const QSize frame = FVideo ? FVideo->frameSize() : size();
    layout.frameWidth = frame.width();
    layout.frameHeight = frame.height();
    if (!FStretch && FCenter) {
        // A 320 x 240 frame in a 400 x 300 control lands at 40, 30. A frame larger than the
        // control gets negative offsets and is cropped on both sides.
        layout.left = (width() - layout.frameWidth) / 2;
        layout.top = (height() - layout.frameHeight) / 2;
    }
    layout.drawnWidth = FStretch ? width() : layout.frameWidth;
    layout.drawnHeight = FStretch ? height() : layout.frameHeight;
    return layout;
}

void TDCAVIPlayer::FitToFrame()
{
    if (!FAutoSize || !FVideo)
        return;
    QWidget *parent = parentWidget();
    const bool repaintParent = FRepaintParent && parent;
    if (repaintParent)
        parent->setUpdatesEnabled(false);
    const QRect oldBounds = geometry();
    // A changed size comes back through resizeEvent into FitToFrame; that inner call finds the
    // size already right and changes nothing more.
    setGeometry(QRect(oldBounds.topLeft(), FVideo->frameSize()));
    if (!repaintParent)
        return;
    parent->setUpdatesEnabled(true);
    const QRect uncovered = subtractRect(oldBounds, geometry());
    parent->update(uncovered);
    for (QObject *child : parent->children()) {
        auto *sibling = qobject_cast<QWidget *>(child);
        // Child windows are skipped because their geometry is not in the parent's coordinates.
        if (sibling && sibling != this && !sibling->isWindow()
            && sibling->geometry().intersects(uncovered))
            sibling->update();
    }
}

bool TDCAVIPlayer::CanDraw() const
{
    // A control without a parent never draws. A paint arriving while FBusy is set draws nothing
    // and leaves the last picture standing.
    return !FBusy && !FLoading && parentWidget() && isVisible();
}

void TDCAVIPlayer::Redraw()
{
    RefreshPicture(Refresh::Now);
}

// The one way the picture is brought up to date. Drawing at once goes through a paint of the
// control's own, so the bands around the frame are erased as any paint erases them; when
// drawing is not possible now (hidden, or settings being loaded) the next paint draws. While
// a frame is being drawn nothing is asked: that drawing shows the current state.
void TDCAVIPlayer::RefreshPicture(Refresh when)
{
    if (FBusy)
        return;
    if (when == Refresh::Now && CanDraw())
        repaint();
    else
        update();
}

void TDCAVIPlayer::PaintPicture(QPainter &painter)
{
    if (!CanDraw())
        return;
    if (FTransparent || FVideo)
        DrawFrame(painter);
    else
        painter.fillRect(rect(), Color());
}

const QImage *TDCAVIPlayer::DecodeCurrentFrame()
{
    // The picture belongs to the video's frame supply, so the pointer must not be kept past a
    // request for another position. Null also when the frame cannot be decoded.
    return FVideo ? FVideo->frames().frame(FPosition) : nullptr;
}

void TDCAVIPlayer::DrawFrame(QPainter &painter)
{
    if (!CanDraw())
        return;
    // Capturing renders the parent and the siblings below, so during playback it is done only when
    // the snapshot is stale; a control standing still captures at each drawing.
    if (FTransparent && (FBackgroundStale || !IsPlaying())) {
        CaptureBackground();
        FBackgroundStale = false;
    }
    // Set after the capture, because CaptureBackground clears FBusy itself when it ends.
    FlagGuard busy(FBusy);
    const QImage *frame = DecodeCurrentFrame();
    const Layout layout = CalcLayout();
    if (FTransparent)
        DrawKeyed(painter, frame, layout);
    else
        DrawOpaque(painter, frame, layout);
    // FBusy is still set here, so a slot that calls Redraw directly has no effect.
    if (frame)
        emit frameDrawn(FPosition);
}

void TDCAVIPlayer::DrawOpaque(QPainter &painter, const QImage *frame, const Layout &layout)
{
    if (!frame)
        return;
    const QRect target(layout.left, layout.top, layout.drawnWidth, layout.drawnHeight);
    const QRect source(0, 0, layout.frameWidth, layout.frameHeight);
    // Smoothing is needed only when the frame is scaled; at equal size the pixels are copied one
    // to one.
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
        // QRect corners are inclusive, hence the - 1. A band of no width or height becomes an
        // invalid rectangle and is skipped.
        const QRect area(QPoint(left, top), QPoint(bandRight - 1, bandBottom - 1));
        if (area.isValid())
            painter.fillRect(area, colour);
    };
    // The four bands meet without overlapping and leave out the frame. For 320 x 240 at 40, 30 in
    // 400 x 300 they are the top 30 rows, the left 40 columns below them, the rest from row 270
    // down, and columns 360 to 399 beside the frame.
    band(0, 0, width(), y);
    band(0, y, x, height());
    band(x, bottom, width(), height());
    band(right, y, width(), bottom);
}

void TDCAVIPlayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    EraseBackground(painter);
    PaintPicture(painter);
}

QImage TDCAVIPlayer::RenderImage()
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Color());
    // This runs paintEvent, so CanDraw applies: a hidden or loading control gives an image of the
    // fill colour alone.
    render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

void TDCAVIPlayer::resizeEvent(QResizeEvent *event)
{
    {
        // The guard ends before FitToFrame and RefreshPicture below, since a set FBusy would
        // swallow the refresh.
        FlagGuard busy(FBusy);
        FBackground = QImage();
        QWidget::resizeEvent(event);
        FBackgroundStale = true;
    }
    // With AutoSize on and a file open, a size set from outside is put back to the frame's.
    FitToFrame();
    if (!IsPlaying())
        RefreshPicture(Refresh::Now);
    RefreshPlayersAbove();
}

void TDCAVIPlayer::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The snapshot shows what lay under the old place.
    FBackgroundStale = true;
    RefreshPicture(Refresh::Now);
    RefreshPlayersAbove();
}

bool TDCAVIPlayer::event(QEvent *event)
{
    // Ticks and finished sound blocks arrive as events, so both are handled on the control's own
    // thread and never in the middle of a paint.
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
