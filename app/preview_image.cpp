/*
 * Draws one picture in a label, keeping the full-size original so that each new fitted size is
 * scaled from it and not from an already reduced pixmap. Showing a picture, switching the mode
 * and, while fitted, every resize all end in the same refresh.
 */
#include "app/preview_image.h"

#include <QPixmap>
#include <QResizeEvent>

PreviewImage::PreviewImage(QWidget *parent)
    : QLabel(parent)
    , naturalSize(169, 137) // the size it has before any picture was shown
{
    setObjectName(QStringLiteral("Image1"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resize(naturalSize);
}

void PreviewImage::showPicture(const QImage &picture)
{
    shown = picture;
    naturalSize = picture.size();
    refresh();
    if (!fitted)
        resize(naturalSize);
}

void PreviewImage::clearPicture()
{
    // The natural size is left alone, so pictureSize() still answers with the last picture's.
    shown = QImage();
    setPixmap(QPixmap());
}

void PreviewImage::setFitted(bool on)
{
    if (on == fitted)
        return;
    fitted = on;
    setAlignment(on ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    if (!on)
        resize(naturalSize);
    // Needed even after the resize above: with fitting off, resizeEvent() no longer redraws, and
    // the scaled pixmap would stay.
    refresh();
    updateGeometry();
}

QSize PreviewImage::minimumSizeHint() const
{
    // Fitted, any size will do: the picture follows.
    return fitted ? QSize(1, 1) : QLabel::minimumSizeHint();
}

QSize PreviewImage::sizeHint() const
{
    return fitted ? QSize(1, 1) : QLabel::sizeHint();
}

void PreviewImage::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (fitted)
        refresh();
}

void PreviewImage::refresh()
{
    if (shown.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    // Fitting only shrinks: in an 800x600 area a 1600x900 picture becomes 800x450, while a 400x300
    // one stays as it is.
    const bool scaled = fitted && (shown.width() > width() || shown.height() > height());
    setPixmap(QPixmap::fromImage(
        scaled ? shown.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : shown));
}
