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
    refresh();
}

void PreviewImage::setFitArea(QSize area)
{
    if (area == fitArea_)
        return;
    fitArea_ = area;
    refresh();
}

void PreviewImage::refresh()
{
    const bool scaled = !fitArea_.isEmpty() && !picture_.isNull()
        && (picture_.width() > fitArea_.width() || picture_.height() > fitArea_.height());
    shown_ = scaled ? picture_.scaled(fitArea_, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    : picture_;
    setFixedSize(shown_.size());
    update();
}

void PreviewImage::paintEvent(QPaintEvent *event)
{
    // Only the exposed part: a 12-megapixel picture drawn whole on every paint would keep
    // the window from answering.
    const QRect exposed = event->rect().intersected(shown_.rect());
    if (exposed.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(exposed.topLeft(), shown_.copy(exposed));
}

QPoint PreviewImage::picturePoint(QPointF position) const
{
    if (shown_.size() == picture_.size() || shown_.isNull())
        return position.toPoint();
    return QPoint(int(position.x() * picture_.width() / shown_.width()),
                  int(position.y() * picture_.height() / shown_.height()));
}

void PreviewImage::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(picturePoint(event->position()));
}

void PreviewImage::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(picturePoint(event->position()));
}

} // namespace fx
