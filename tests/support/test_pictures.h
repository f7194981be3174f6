#pragma once

#include <QImage>
#include <QString>

// The pictures that tests draw on, made in one place. Each is the same on every run.

// Every pixel of one colour.
QImage solidPicture(int width, int height, QRgb colour,
                    QImage::Format format = QImage::Format_RGB32);

// Red rising from left to right, green from top to bottom (x * 255 / width, y * 255 / height),
// blue the same everywhere: smooth, so lossy codecs keep it well, while a shift, a mirror or a
// turn moves every colour.
QImage gradientPicture(int width, int height, int blue = 128,
                       QImage::Format format = QImage::Format_RGB32);

// Every byte of every 24-bit pixel from a linear congruential generator started at `seed`, so
// that neighbours differ and nothing smooth hides a fault.
QImage noisePicture(int width, int height, unsigned seed = 1);

// Four quadrants: red, green / blue, white.
QImage quadrantPicture(int width, int height);

// Three upright bands: blue on the left quarter, green in the middle half, red on the right
// quarter; the middle of the picture is green whichever way it is cut.
QImage bandPicture(int width, int height);

// Peak signal-to-noise ratio of two pictures of the same size over their red, green and blue;
// 99 when they are equal.
double psnr(const QImage &a, const QImage &b);

// Writes the picture with Qt's writers, independent of ours, in the format that the name's
// extension says (JPEG at `quality`, Qt's default for -1). Fails the test when it cannot.
bool writePicture(const QImage &picture, const QString &path, int quality = -1);
