#pragma once

#include <QImage>
#include <QList>

// Small test pictures in the format the picture readers hand out.
inline QImage solidPicture(int width, int height, QRgb colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Four quadrants: red, green / blue, white.
inline QImage quadrantPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             y < height / 2
                                 ? (x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                 : (x < width / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return picture;
}

// Three upright bands: blue on the left quarter, green in the middle half, red on the right
// quarter; the middle of the picture is green whichever way it is cut.
inline QImage bandPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             x < width / 4               ? qRgb(0, 0, 255)
                                 : x < width - width / 4 ? qRgb(0, 255, 0)
                                                         : qRgb(255, 0, 0));
    return picture;
}
