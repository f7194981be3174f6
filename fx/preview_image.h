#pragma once

#include <QImage>
#include <QWidget>

namespace fx {

// The effects dialog's picture: shows one picture at its own size and reports the pointer
// in picture pixels.
class PreviewImage : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewImage(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return picture_; }

signals:
    void mouseMoved(QPoint position);
    void mousePressed(QPoint position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage picture_;
};

} // namespace fx
