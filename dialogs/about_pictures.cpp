/*
 * Paints two images with QPainter from fixed shapes and colours, so no image files are loaded.
 * Both are put together from the same two helpers, one for rows of holes and one for a landscape
 * still, at different sizes. The helpers leave their brush on the painter, and the still sets no
 * pen: it relies on the holes having switched the pen off, or its sun would get an outline.
 */
#include "dialogs/about_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace dialogs {

namespace {

void drawSprocketHoles(QPainter &painter, const QRectF &band, qreal pitch)
{
    painter.setBrush(QColor(235, 230, 220));
    painter.setPen(Qt::NoPen);
    for (qreal x = band.left() + pitch / 4; x < band.right(); x += pitch)
        painter.drawRoundedRect(
            QRectF(x, band.top() + band.height() / 4, pitch / 2, band.height() / 2), 1.5, 1.5);
}

// One still on the strip: sky, sun and hills, each still a little later in the day.
void drawStill(QPainter &painter, const QRectF &frame, int index)
{
    // Indexes 0 to 3 make this 0 to 1, and the top hue goes from 0.58 to 0.08. Index 4 would give
    // a negative hue, outside the range for fromHsvF.
    const qreal evening = index / 3.0;
    QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
    sky.setColorAt(0, QColor::fromHsvF(0.58 - 0.5 * evening, 0.6, 0.95 - 0.2 * evening));
    sky.setColorAt(1, QColor::fromHsvF(0.12 - 0.1 * evening, 0.5, 1.0));
    painter.fillRect(frame, sky);

    const qreal sunY = frame.top() + frame.height() * (0.25 + 0.3 * evening);
    painter.setBrush(QColor(255, 220 - int(90 * evening), 80));
    // The width sets both radii, so the sun stays round in a frame that is not square.
    painter.drawEllipse(QPointF(frame.center().x(), sunY), frame.width() / 8, frame.width() / 8);

    QPainterPath hills(QPointF(frame.left(), frame.bottom()));
    hills.lineTo(frame.left(), frame.top() + frame.height() * 0.7);
    hills.cubicTo(frame.left() + frame.width() * 0.3, frame.top() + frame.height() * 0.5,
                  frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.9,
                  frame.right(), frame.top() + frame.height() * 0.65);
    hills.lineTo(frame.bottomRight());
    painter.fillPath(hills, QColor(40, 90 - int(40 * evening), 60));
}

} // namespace

QImage aboutPicture()
{
    QImage picture(300, 200, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 300, 200);
    backdrop.setColorAt(0, QColor(30, 40, 70));
    backdrop.setColorAt(1, QColor(90, 30, 60));
    painter.fillRect(picture.rect(), backdrop);

    // The strip runs slightly tilted across the picture.
    painter.translate(150, 100);
    painter.rotate(-8);
    // Centred on the moved origin and long enough that the tilted ends lie outside the 300-pixel
    // picture.
    const QRectF strip(-190, -55, 380, 110);
    painter.fillRect(strip, QColor(20, 20, 20));
    drawSprocketHoles(painter, QRectF(strip.left(), strip.top(), strip.width(), 14), 14);
    drawSprocketHoles(painter, QRectF(strip.left(), strip.bottom() - 14, strip.width(), 14), 14);
    // Stills 84 wide at steps of 92 leave gaps of 8. The last ends at -180 + 3 * 92 + 84 = 180,
    // which leaves 10 at both ends of the strip.
    for (int index = 0; index < 4; ++index)
        drawStill(painter, QRectF(strip.left() + 10 + index * 92, strip.top() + 18, 84, 74), index);
    return picture;
}

QImage aboutIcon()
{
    QImage icon(33, 33, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the rounded shape does not cover the corners.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(25, 25, 25));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 4, 31, 25), 3, 3);
    drawSprocketHoles(painter, QRectF(1, 4, 31, 5), 6);
    drawSprocketHoles(painter, QRectF(1, 24, 31, 5), 6);
    drawStill(painter, QRectF(5, 10, 23, 13), 1);
    return icon;
}

} // namespace dialogs
