#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class TAudioPlay;
class FrameTimer;
class OpenVideo;

// What the player is doing: no file open; a file open and standing still; a file playing
// (with or without a timer: a frame period of 0 ms starts none).
enum class PlayerState { Closed, Stopped, Playing };

// The AVI player control: opens an AVI file, shows the frame at `Position`, plays a range of
// frames on a timer at the stream's own frame period with the file's sound, and can lay its
// frames over a snapshot of what lies behind it (transparent mode).
//
// Every setter does nothing when the value passed equals the current one (compared before
// clamping). Frame numbers are clamped to 0 .. FrameCount - 1 only while a file is open.
// Failures are silent: a file that cannot be opened leaves the control closed.
class TDCAVIPlayer : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool PlaySound READ PlaySound WRITE SetPlaySound)
    Q_PROPERTY(int Repetitions READ Repetitions WRITE SetRepetitions)
    Q_PROPERTY(int StartFrame READ StartFrame WRITE SetStartFrame)
    Q_PROPERTY(int StopFrame READ StopFrame WRITE SetStopFrame)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)

public:
    using TNotifyEvent = std::function<void(TDCAVIPlayer *)>;

    explicit TDCAVIPlayer(QWidget *owner = nullptr);
    ~TDCAVIPlayer() override;

    // Playing, or, while stored settings are read, to play once they are applied.
    bool Active() const { return FState == PlayerState::Playing || FPlayWhenLoaded; }
    PlayerState State() const { return FState; }
    bool AutoSize() const { return FAutoSize; }
    bool Center() const { return FCenter; }
    QString FileName() const { return FFileName; }
    bool PlaySound() const { return FPlaySound; }
    int Repetitions() const { return FRepetitions; }
    int StartFrame() const { return FStartFrame; }
    int StopFrame() const { return FStopFrame; }
    bool Stretch() const { return FStretch; }
    bool Transparent() const { return FTransparent; }
    int Position() const { return FPosition; }
    // Frames of the open video stream; 0 when no file is open.
    int FrameCount() const;
    // Milliseconds between frames of the running or last playback.
    int FramePeriod() const { return int(FFramePeriod); }
    // The sound player, for callers that follow the sound's clock.
    const TAudioPlay *AudioPlayer() const { return FAudioPlay.get(); }
    // The fill colour around the frame: the palette's window colour, inherited from the parent
    // unless set on the control.
    QColor Color() const;

    virtual void SetActive(bool value);
    virtual void SetAutoSize(bool value);
    virtual void SetCenter(bool value);
    virtual void SetFileName(const QString &value);
    virtual void SetRepetitions(int value);
    virtual void SetStartFrame(int value);
    virtual void SetStopFrame(int value);
    virtual void SetTransparent(bool value);
    virtual void SetStretch(bool value);
    virtual void SetPlaySound(bool value);
    void SetPosition(int value);

    virtual void OpenFile();
    virtual void CloseFile();

    // Plays frames `from` to `to` (each cut to 16 bits) `count` times; 0 or less is endless.
    // Draws nothing itself: the first frame drawn is from + 1, one frame period later.
    void Play(int from, int to, int count);
    void Stop();
    // Draws the current frame at once, when drawing is possible now; else by the next paint.
    void Redraw();

    // What the control shows, rendered from the control itself (not copied from the screen),
    // so a covered or off-screen window still gives the right picture.
    QImage RenderImage();

    // Owners that apply stored settings: between BeginLoad and Loaded the setters only store.
    // Loaded opens the stored file (the stored StartFrame and StopFrame win over the file's)
    // and starts playback when Active was stored.
    void BeginLoad();
    void Loaded();

    // The background snapshot must be taken again before the next transparent drawing.
    void MarkBackgroundStale() { FBackgroundStale = true; }

    TNotifyEvent OnOpen;
    TNotifyEvent OnClose;
    TNotifyEvent OnStart;
    TNotifyEvent OnStop;

signals:
    // Emitted after a decoded frame was drawn, with the frame number.
    void frameDrawn(int frame);
    // The file's sound could not be played, because no sound device could be opened or its
    // decoder refused it: the frames play on without it. `reason` says which, as a sentence
    // without its full stop.
    void playsWithoutSound(const QString &reason);

protected:
    virtual void DoOpen();
    virtual void DoClose();
    virtual void DoStart();
    virtual void DoStop();

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Layout
    {
        int left = 0;
        int top = 0;
        int frameWidth = 0;
        int frameHeight = 0;
        int drawnWidth = 0;
        int drawnHeight = 0;
    };

    // How a change reaches the screen: drawn at once, or by the next paint.
    enum class Refresh { Now, NextPaint };

    bool IsPlaying() const { return FState == PlayerState::Playing; }
    bool CanDraw() const;
    void RefreshPicture(Refresh when);
    Layout CalcLayout() const;
    void FitToFrame();
    void PaintPicture(QPainter &painter);
    void DrawFrame(QPainter &painter);
    void DrawOpaque(QPainter &painter, const QImage *frame, const Layout &layout);
    void DrawKeyed(QPainter &painter, const QImage *frame, const Layout &layout);
    void EraseBackground(QPainter &painter);
    const QImage *DecodeCurrentFrame();
    void FrameTick();
    void CheckRangeEnd();
    int NextFrameShown() const;
    void DecodeNextAhead();
    void StartSound(int from, int to);
    void CaptureBackground();
    void RefreshPlayersAbove();
    int ClampFrame(int value) const;

    PlayerState FState = PlayerState::Closed;
    std::unique_ptr<OpenVideo> FVideo; // set exactly while the state is not Closed
    bool FPlayWhenLoaded = false; // Active as stored, until Loaded applies it
    bool FAutoSize = true;
    bool FCenter = true;
    QString FFileName;
    int FRepetitions = 0;
    int FStartFrame = 1;
    int FStopFrame = 0;
    bool FTransparent = true;
    bool FStretch = false;
    bool FPlaySound = true;
    int FPosition = 0;
    std::unique_ptr<FrameTimer> FTimer;
    bool FBusy = false; // a frame is being drawn or the background captured
    QImage FBackground; // snapshot of what the parent shows under the control
    std::int32_t FRepetitionsLeft = 0;
    std::uint32_t FFramePeriod = 0;
    bool FBackgroundStale = true;
    bool FRepaintParent = true;
    bool FLoading = false;
    std::unique_ptr<TAudioPlay> FAudioPlay;
};
