#pragma once

#include <QImage>
#include <QWidget>

namespace fx {

// The effects dialog's picture: shows one picture at its own size, or scaled down to fit an
// area, and reports the pointer in picture pixels either way.
class PreviewImage : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewImage(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return picture_; }
    // Pictures larger than `area` are shown scaled down to fit it, proportions kept; an empty
    // area shows them at their own size.
    void setFitArea(QSize area);

signals:
    void mouseMoved(QPoint position);
    void mousePressed(QPoint position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();
    QPoint picturePoint(QPointF position) const;

    QImage picture_;
    QImage shown_; // the picture at the size shown
    QSize fitArea_;
};

} // namespace fx
