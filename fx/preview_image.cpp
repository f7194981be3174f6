#include "fx/preview_image.h"

#include <QMouseEvent>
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

void PreviewImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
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
