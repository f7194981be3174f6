#include "app/show_preview.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ShowPreview::ShowPreview(const compose::CompositionRun &shownRun, int firstEntry, QWidget *parent)
    : QDialog(parent)
    , run(shownRun)
{
    setObjectName(QStringLiteral("ShowPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    // Drawn smaller, with the frame's shape, so that any machine keeps up; the motions are
    // given in picture pixels, so they show the same.
    const QSize size = previewSize({run.FrameWidth, run.FrameHeight});
    // Captions keep their size in proportion to the frame.
    for (compose::PictureShow &show : run.Show)
        show.caption.size *= double(size.height()) / std::max(run.FrameHeight, 1);
    run.FrameWidth = size.width();
    run.FrameHeight = size.height();
    run.PixelBits = 24;
    timeline = std::make_unique<compose::ShowTimeline>(run);
    pictures
        = std::make_unique<compose::ShowPictures>(*run.pictures, [this](int index, QImage shown) {
              return compose::prepareShowPicture(run, index, std::move(shown));
          });
    renderer = std::make_unique<compose::ShowRenderer>(run, *timeline, *pictures);
    if (firstEntry >= 0 && std::size_t(firstEntry) < run.FrameList.size())
        startFrame = timeline->startOf(firstEntry);
    wanted = startFrame;

    status = new QLabel;
    status->setObjectName(QStringLiteral("PreviewStatus"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, size.height(), 0, 0);
    page->addWidget(status);
    setFixedSize(size.width(), size.height() + status->sizeHint().height());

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

int ShowPreview::clockFrame() const
{
    const qint64 played = before + (clock.isValid() ? clock.elapsed() : 0);
    return startFrame + int(played * run.FramesPerSecond / 1000);
}

// The drawer draws the frame the clock asks for, then the next; when it falls behind, the
// clock's frame is drawn next and those between are passed over.
void ShowPreview::draw()
{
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
        QImage frame;
        try {
            frame = renderer->render(number, buffers).copy();
        } catch (const std::exception &error) {
            frame = QImage(run.FrameWidth, run.FrameHeight, QImage::Format_BGR888);
            frame.fill(Qt::black);
            QMetaObject::invokeMethod(
                this, [this, text = QString::fromUtf8(error.what())] { status->setText(text); });
        }
        const std::lock_guard lock(mutex);
        drawn = frame;
        drawnNumber = number;
    }
}

void ShowPreview::tick()
{
    const int length = timeline->length();
    int target = std::min(clockFrame(), length - 1);
    {
        const std::lock_guard lock(mutex);
        if (drawnNumber >= 0 && drawnNumber <= target && drawnNumber != shown) {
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
    }
    status->setText(QStringLiteral("Frame %1 of %2%3")
                        .arg(shown + 1)
                        .arg(length)
                        .arg(paused() ? QStringLiteral(", paused (Space goes on)") : QString()));
    if (shown >= length - 1)
        ticks.stop();
}

void ShowPreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        if (clock.isValid()) {
            before += clock.elapsed();
            clock.invalidate();
        } else {
            clock.start();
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
    painter.fillRect(QRect(0, 0, run.FrameWidth, run.FrameHeight), Qt::black);
    if (!picture.isNull())
        painter.drawImage(QPoint(0, 0), picture);
}
