#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class TDCAVIPlayer;

// The frame capture window: holds the program's one AVI player, in which the extractor
// shows the video and grabs frames. Create one at program start and keep it to the end;
// while it exists it is the window that frameCaptureWindow() and GrabFrame() work on.
class TForm5 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    TDCAVIPlayer *Video_Player;

    // Shows the window beside `anchor`, on the anchor's screen and above it, the video scaled
    // down when it is larger than the free area beside the anchor.
    void showBeside(QWidget *anchor);
    // Frame `frame` as the player shows it, at the video's own size (see GrabFrame).
    QImage grabFrame(int frame);

signals:
    // The window was hidden by the program or through its close box (not by minimising).
    void FormHide();

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitToPlayer();
    void placeBesideAnchor();
    void fitBeside(const QWidget *anchor);

    // The window it is shown beside, until it is placed there once mapped.
    QPointer<QWidget> anchor;
    QSize videoSize; // of the video shown last, whatever size the window shows it at
    bool scaledDown = false; // the player shows the video smaller than its own size
    bool grabbing = false; // the player is at the video's size only for a grab
};

// The capture window that exists now, or null.
TForm5 *frameCaptureWindow();

// Fills `picture` with frame `frame` as the capture window's player shows it: the player
// plays the one-frame range and draws it, and its picture is rendered from the player
// itself, so a covered, minimised or off-screen window still gives the right frame.
void GrabFrame(QImage &picture, int frame);
