#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

// A picture with a motion's start and end rectangles over it (green and red), each of which the
// user drags to move it, or drags by its lower right corner to resize it. Rectangles are in
// the picture's own pixels.
class RectangleEditor : public QWidget
{
    Q_OBJECT

public:
    explicit RectangleEditor(QWidget *parent = nullptr);

    // `shown` may be a smaller copy of a picture of `size` pixels.
    void setPicture(const QImage &shown, QSize size);
    void setRectangles(const QRectF &from, const QRectF &to);
    QRectF from() const { return rectangles[0]; }
    QRectF to() const { return rectangles[1]; }
    // Where picture point `p` is drawn in the widget.
    QPointF toWidget(QPointF p) const;

    QSize sizeHint() const override { return {480, 320}; }

signals:
    // The user moved or resized a rectangle.
    void rectanglesEdited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double scale() const;
    QPointF origin() const;
    QPointF toPicture(QPointF p) const;

    QImage picture;
    QSize size; // the picture's own, which the rectangles are in
    QRectF rectangles[2];
    int dragged = -1; // the rectangle being dragged
    bool resizing = false;
    QPointF grabbed; // where the drag started, in picture pixels
    QRectF before; // the dragged rectangle then
};
