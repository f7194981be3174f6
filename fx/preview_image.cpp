#include "fx/preview_image.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace fx {

PreviewImage::PreviewImage(QWidget *parent)
    : QWidget(parent)
{
    // Moves are reported without a button held, as the coordinates follow the pointer.
    setMouseTracking(true);
}

void PreviewImage::setPicture(const QImage &picture)
{
    picture_ = picture;
    setFixedSize(picture_.size());
    update();
}

void PreviewImage::paintEvent(QPaintEvent *event)
{
    // Only the exposed part: a 12-megapixel picture drawn whole on every paint would keep
    // the window from answering.
    const QRect exposed = event->rect().intersected(picture_.rect());
    if (exposed.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(exposed.topLeft(), picture_.copy(exposed));
}

void PreviewImage::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position().toPoint());
}

void PreviewImage::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(event->position().toPoint());
}

} // namespace fx
