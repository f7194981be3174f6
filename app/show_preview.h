#pragma once

#include "app/preview_pace.h"
#include "compose/composition.h"
#include "compose/show_pictures.h"
#include "compose/show_renderer.h"
#include "compose/show_timeline.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QLabel;
class PreviewSound;

// "Preview": plays the show in real time from a given picture, with its sound, drawn by the
// same renderer as the video, at a size the screen shows (at most 960 x 540), and smaller when
// the machine cannot draw that in time. The sound sets the time; a frame not drawn in time is
// passed over, never waited for, so the pictures always keep up with the sound (or, in a
// silent show, the clock). Space pauses and goes on, Escape closes.
class ShowPreview : public QDialog
{
    Q_OBJECT

public:
    // `run` is the run the video would be, its output name unused; the preview draws from
    // `firstEntry` of its frame list on. Throws pictoreel::Error when its transitions do not
    // fit.
    ShowPreview(const compose::CompositionRun &run, int firstEntry, QWidget *parent = nullptr);
    ~ShowPreview() override;

    // The number of the frame shown last, -1 before the first.
    int shownFrame() const { return shown; }
    const QImage &shownPicture() const { return picture; }
    bool paused() const { return !clock.isValid(); }
    // Where the time stands, in frames from the show's start.
    int clockFrame() const;
    // Whether the sound sets the time now: there is sound, a device plays it and it has not
    // ended.
    bool followsSound() const { return sound != nullptr; }
    // Frames whose time came and went before they could be shown.
    int lateFrames() const { return late; }
    // The size frames are drawn at now, shown scaled to the preview's size.
    QSize drawingSize() const;

    static QSize previewSize(QSize frame);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What draws at one size: a copy of the run at that size and its renderer.
    struct Drawing
    {
        compose::CompositionRun run;
        std::unique_ptr<compose::ShowRenderer> renderer;
    };

    compose::CompositionRun runAt(QSize size) const;
    void drawAt(QSize size);
    void startSound();
    qint64 playedMilliseconds() const;
    void draw();
    void tick();

    compose::CompositionRun run; // the video's, for the timeline and the sound
    QSize shownSize;
    std::unique_ptr<compose::ShowTimeline> timeline;
    std::unique_ptr<compose::ShowPictures> pictures;
    std::vector<double> gains; // each entry's deflicker gain, measured by the drawer first
    int startFrame = 0;
    bool waiting = true; // for the first frame: the time starts when it can be shown
    QElapsedTimer clock; // invalid while paused
    qint64 before = 0; // milliseconds played before the last pause, or before the sound ended
    std::unique_ptr<PreviewSound> sound;
    QString soundTrouble; // why the show plays without its sound

    // The drawer's own.
    PreviewPace pace;
    std::unique_ptr<Drawing> drawing;

    mutable std::mutex mutex;
    std::condition_variable changed;
    int wanted = 0; // the frame the drawer should draw next
    int drawnNumber = -1;
    QImage drawn; // the last frame drawn, not shown yet
    QSize preparedSize; // the size pictures read from now on are made ready for
    bool stopping = false;
    std::thread drawer;

    int shown = -1;
    int late = 0;
    QImage picture;
    QTimer ticks;
    QLabel *status;
};
