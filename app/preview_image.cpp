/*
 * Shows a picture as the label's pixmap at its own size, and keeps the QImage beside it so that
 * picture() need not convert the pixmap back.
 */
#include "app/preview_image.h"

#include <QPixmap>

PreviewImage::PreviewImage(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The size it has before any picture was shown.
    resize(169, 137);
}

void PreviewImage::showPicture(const QImage &picture)
{
    shown = picture;
    setPixmap(QPixmap::fromImage(picture));
    resize(picture.size());
}

void PreviewImage::clearPicture()
{
    shown = QImage();
    setPixmap(QPixmap());
}
