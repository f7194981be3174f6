/*
 * Paints a picture with two rectangles over it and turns mouse drags into new rectangles. These
 * are stored in picture pixels, while origin() and scale() are worked out from the widget's size
 * at each use, so resizing the widget leaves them untouched. A press picks a rectangle and
 * remembers its state, each move computes the new one from that state, and the release ends the
 * drag.
 */
#include "dialogs/rectangle_editor.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

// How near the corner, in widget pixels, a press resizes instead of moving.
constexpr double cornerReach = 8;
// The smallest rectangle a drag leaves, in picture pixels.
constexpr double smallest = 1;

} // namespace

RectangleEditor::RectangleEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RectangleEditor"));
    setMinimumSize(240, 160);
}

void RectangleEditor::setPicture(const QImage &shown, QSize pictureSize)
{
    picture = shown;
    size = pictureSize;
    update();
}

// This must not emit rectanglesEdited(): PictureMotionDialog answers that signal by choosing
// Rectangles, so showing a ready-made motion would at once replace it.
void RectangleEditor::setRectangles(const QRectF &from, const QRectF &to)
{
    rectangles[0] = from;
    rectangles[1] = to;
    update();
}

// For a 1000 by 500 picture in a 480 by 320 widget this is min(480 / 1200, 320 / 600) = 0.4, and
// origin() is (40, 60). An empty size gives 1, which avoids dividing by zero.
double RectangleEditor::scale() const
{
    if (size.isEmpty())
        return 1;
    // The picture fits the widget with room for rectangles reaching a little past it.
    return std::min(width() / (size.width() * 1.2), height() / (size.height() * 1.2));
}

QPointF RectangleEditor::origin() const
{
    return {(width() - size.width() * scale()) / 2, (height() - size.height() * scale()) / 2};
}

QPointF RectangleEditor::toWidget(QPointF p) const
{
    return origin() + p * scale();
}

QPointF RectangleEditor::toPicture(QPointF p) const
{
    return (p - origin()) / scale();
}

void RectangleEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target comes from the full size, so a shrunk copy still lines up with the rectangles.
    painter.drawImage(QRectF(origin(), QSizeF(size) * scale()), picture);
    const QColor colours[2] = {QColor(0, 200, 0), QColor(230, 0, 0)};
    // The end rectangle is painted first so that the start one lies on top, the order
    // mousePressEvent() relies on.
    for (int i = 1; i >= 0; --i) {
        const QRectF shown(toWidget(rectangles[i].topLeft()),
                           toWidget(rectangles[i].bottomRight()));
        painter.setPen(QPen(colours[i], 2));
        painter.drawRect(shown);
        painter.fillRect(QRectF(shown.bottomRight() - QPointF(5, 5), QSizeF(6, 6)), colours[i]);
        painter.drawText(shown.topLeft() + QPointF(4, 14), i == 0 ? tr("start") : tr("end"));
    }
}

void RectangleEditor::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    dragged = -1;
    // The start rectangle is drawn on top, so it is picked first.
    for (int i = 0; i < 2 && dragged < 0; ++i) {
        const QRectF shown(toWidget(rectangles[i].topLeft()),
                           toWidget(rectangles[i].bottomRight()));
        // The corner is tested before the inside, because its reach extends into the rectangle.
        // With the corner at (200, 150), a press at (195, 145) resizes and one at (190, 145)
        // moves.
        const QPointF corner = shown.bottomRight();
        if (std::abs(at.x() - corner.x()) <= cornerReach
            && std::abs(at.y() - corner.y()) <= cornerReach) {
            dragged = i;
            resizing = true;
        } else if (shown.contains(at)) {
            dragged = i;
            resizing = false;
        }
    }
    grabbed = toPicture(at);
    if (dragged >= 0)
        before = rectangles[dragged];
}

void RectangleEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (dragged < 0)
        return;
    // The distance is counted from the press and applied to `before`, not to the last position, so
    // rounding does not build up over many moves.
    const QPointF moved = toPicture(event->position()) - grabbed;
    QRectF &edited = rectangles[dragged];
    // Only the horizontal movement sets the size, and the top left corner stays put. A 100 by 60
    // rectangle dragged 50 to the right becomes 150 by 90; dragged 150 to the left, the factor
    // stops at 0.01, a width of 1.
    if (resizing) {
        // The shape stays, so the frame shows the picture undistorted if it did before.
        const double factor
            = std::max(smallest / before.width(), (before.width() + moved.x()) / before.width());
        edited = QRectF(before.topLeft(), before.size() * factor);
    } else {
        edited = before.translated(moved);
    }
    update();
    emit rectanglesEdited();
}

void RectangleEditor::mouseReleaseEvent(QMouseEvent *)
{
    dragged = -1;
}
