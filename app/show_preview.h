#pragma once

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

// "Preview": plays the show in real time from a given picture, drawn by the same renderer as
// the video, at a size the screen shows (at most 960 x 540). A frame not drawn in time is
// passed over, never waited for, so the time shown always runs with the clock. Space pauses and
// goes on, Escape closes.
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

    static QSize previewSize(QSize frame);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void draw();
    void tick();

    compose::CompositionRun run;
    std::unique_ptr<compose::ShowTimeline> timeline;
    std::unique_ptr<compose::ShowPictures> pictures;
    std::unique_ptr<compose::ShowRenderer> renderer;
    int startFrame = 0;
    QElapsedTimer clock; // invalid while paused
    qint64 before = 0; // milliseconds played before the last pause

    std::mutex mutex;
    std::condition_variable changed;
    int wanted = 0; // the frame the drawer should draw next
    int drawnNumber = -1;
    QImage drawn; // the last frame drawn, not shown yet
    bool stopping = false;
    std::thread drawer;

    int shown = -1;
    QImage picture;
    QTimer ticks;
    QLabel *status;
};
