#include "app/show_preview.h"

#include "app/preview_sound.h"
#include "compose/deflicker_gains.h"
#include "compose/ordered_pool.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

ShowPreview::ShowPreview(const compose::CompositionRun &shownRun, int firstEntry, QWidget *parent)
    : QDialog(parent)
    , run(shownRun)
    , shownSize(previewSize({run.FrameWidth, run.FrameHeight}))
    , pace(shownSize, run.FramesPerSecond)
{
    setObjectName(QStringLiteral("ShowPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    run.PixelBits = 24;
    timeline = std::make_unique<compose::ShowTimeline>(run);
    preparedSize = shownSize;
    // A picture is made ready for the size drawn when it is read; one read before the size
    // went down is still drawn right, only with more work.
    pictures = std::make_unique<compose::ShowPictures>(*run.pictures, [this](int index) {
        QSize size;
        {
            const std::lock_guard lock(mutex);
            size = preparedSize;
        }
        return compose::readShowPicture(runAt(size), index);
    });
    drawAt(shownSize);
    if (firstEntry >= 0 && std::size_t(firstEntry) < run.FrameList.size())
        startFrame = timeline->startOf(firstEntry);
    wanted = startFrame;

    status = new QLabel;
    status->setObjectName(QStringLiteral("PreviewStatus"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, shownSize.height(), 0, 0);
    page->addWidget(status);
    setFixedSize(shownSize.width(), shownSize.height() + status->sizeHint().height());
    status->setText(QStringLiteral("Reading the first picture"));

    drawer = std::thread([this] { draw(); });
    connect(&ticks, &QTimer::timeout, this, &ShowPreview::tick);
    ticks.start(5);
    clock.start();
}

ShowPreview::~ShowPreview()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    drawer.join();
}

QSize ShowPreview::previewSize(QSize frame)
{
    return frame.width() <= 960 && frame.height() <= 540
        ? frame
        : frame.scaled(960, 540, Qt::KeepAspectRatio).expandedTo({2, 2});
}

// The run drawn smaller, with the frame's shape; the motions are given in picture pixels, so
// they show the same, and the captions keep their size in proportion.
compose::CompositionRun ShowPreview::runAt(QSize size) const
{
    compose::CompositionRun smaller = run;
    for (compose::PictureShow &show : smaller.Show)
        show.caption.size *= double(size.height()) / std::max(run.FrameHeight, 1);
    smaller.FrameWidth = size.width();
    smaller.FrameHeight = size.height();
    return smaller;
}

void ShowPreview::drawAt(QSize size)
{
    drawing = std::make_unique<Drawing>(Drawing {runAt(size), nullptr});
    drawing->renderer
        = std::make_unique<compose::ShowRenderer>(drawing->run, *timeline, *pictures, gains);
    const std::lock_guard lock(mutex);
    preparedSize = size;
}

QSize ShowPreview::drawingSize() const
{
    const std::lock_guard lock(mutex);
    return preparedSize;
}

void ShowPreview::startSound()
{
    const double fps = run.FramesPerSecond;
    try {
        sound = PreviewSound::start(run, timeline->length() / fps, startFrame / fps);
    } catch (const std::exception &error) {
        soundTrouble = QStringLiteral(", no sound: %1").arg(QString::fromUtf8(error.what()));
    }
}

qint64 ShowPreview::playedMilliseconds() const
{
    if (waiting)
        return 0;
    if (sound)
        return std::llround((sound->position() - startFrame / double(run.FramesPerSecond)) * 1000);
    return before + (clock.isValid() ? clock.elapsed() : 0);
}

int ShowPreview::clockFrame() const
{
    return startFrame + int(playedMilliseconds() * run.FramesPerSecond / 1000);
}

// The drawer draws the frame the clock asks for, then the next; when it falls behind, the
// clock's frame is drawn next and those between are passed over. Frames that take too long
// make it draw smaller from then on.
void ShowPreview::draw()
{
    // A deflickered show measures every picture before its first frame, as the video does.
    if (run.Deflicker > 0) {
        try {
            gains = compose::runDeflickerGains(run, compose::machineWorkerCount(),
                                               std::size_t(64) << 20);
            drawAt(drawingSize());
        } catch (const std::exception &error) {
            QMetaObject::invokeMethod(
                this, [this, text = QString::fromUtf8(error.what())] { status->setText(text); });
        }
    }
    compose::ShowRenderer::Buffers buffers;
    for (;;) {
        int number = 0;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stopping || drawnNumber < wanted; });
            if (stopping)
                return;
            number = wanted;
        }
        QElapsedTimer took;
        took.start();
        QImage frame;
        try {
            frame = drawing->renderer->render(number, buffers).copy();
        } catch (const std::exception &error) {
            frame = QImage(pace.size(), QImage::Format_BGR888);
            frame.fill(Qt::black);
            QMetaObject::invokeMethod(
                this, [this, text = QString::fromUtf8(error.what())] { status->setText(text); });
        }
        if (pace.drawn(double(took.nsecsElapsed()) / 1e6)) {
            drawAt(pace.size());
            buffers = {};
        }
        const std::lock_guard lock(mutex);
        drawn = frame;
        drawnNumber = number;
    }
}

void ShowPreview::tick()
{
    if (waiting) {
        {
            const std::lock_guard lock(mutex);
            if (drawnNumber < startFrame)
                return;
        }
        // The first picture is read: the sound and the clock start together with its frame.
        waiting = false;
        startSound();
        if (clock.isValid())
            clock.restart();
        else if (sound)
            sound->pause();
    }
    if (sound && sound->finished()) {
        // A sound shorter than the show: the clock goes on from where it ended.
        before = playedMilliseconds();
        sound.reset();
        if (clock.isValid())
            clock.restart();
    }
    const int length = timeline->length();
    int target = std::min(clockFrame(), length - 1);
    QSize size;
    {
        const std::lock_guard lock(mutex);
        if (drawnNumber >= 0 && drawnNumber <= target && drawnNumber != shown) {
            late += std::max(drawnNumber - std::max(shown, startFrame - 1) - 1, 0);
            shown = drawnNumber;
            picture = drawn;
            update();
        }
        // Ask for the frame after the one due now, so that it is ready when its time comes.
        const int next = std::min(std::max(target, shown) + 1, length - 1);
        if (shown < length - 1 && wanted < next) {
            wanted = std::max(next, target);
            changed.notify_all();
        }
        size = preparedSize;
    }
    status->setText(
        QStringLiteral("Frame %1 of %2%3%4")
            .arg(shown + 1)
            .arg(length)
            .arg(size != shownSize
                     ? QStringLiteral(", drawn at %1 x %2").arg(size.width()).arg(size.height())
                     : QString())
            .arg(paused() ? QStringLiteral(", paused (Space goes on)") : QString()));
    if (shown >= length - 1) {
        ticks.stop();
        if (sound)
            sound->pause(); // the sound may run on past the pictures
    }
}

void ShowPreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        if (clock.isValid()) {
            if (!waiting)
                before += clock.elapsed();
            clock.invalidate();
            if (sound)
                sound->pause();
        } else {
            clock.start();
            if (sound)
                sound->resume();
            ticks.start(5);
        }
        tick();
        return;
    }
    QDialog::keyPressEvent(event); // Escape closes
}

void ShowPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area(QPoint(0, 0), shownSize);
    painter.fillRect(area, Qt::black);
    if (picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, picture);
}
