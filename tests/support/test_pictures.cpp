/*
 * Draws small images in memory, saves them through Qt and measures how far two images differ. The
 * drawing functions use nothing but their arguments and keep no state between calls, so a test can
 * work out the pixels it expects. writePicture reports a failure through GoogleTest, so it belongs
 * inside a running test.
 */
#include "tests/support/test_pictures.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

QImage solidPicture(int width, int height, QRgb colour, QImage::Format format)
{
    QImage picture(width, height, format);
    picture.fill(QColor::fromRgb(colour));
    return picture;
}

QImage gradientPicture(int width, int height, int blue, QImage::Format format)
{
    // Drawn as 32-bit, so that a row can be written as QRgb values, and converted only at the end.
    // The last column stays below 255: at width 4 the reds are 0, 63, 127 and 191.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x * 255 / width, y * 255 / height, blue);
    }
    return picture.convertToFormat(format);
}

QImage noisePicture(int width, int height, unsigned seed)
{
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *bytes = picture.scanLine(y);
        for (int i = 0; i < 3 * width; ++i) {
            // Unsigned arithmetic wraps, as the generator needs. The byte comes from bits 16 to
            // 23, because the lowest bits repeat after few steps; seed 1 gives 198 first.
            seed = seed * 1103515245u + 12345u;
            bytes[i] = static_cast<std::uint8_t>(seed >> 16);
        }
    }
    return picture;
}

QImage quadrantPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = y < height / 2 ? (x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                    : (x < width / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
    }
    return picture;
}

QImage bandPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        // The remainder of an uneven division goes to green: width 10 gives 2 blue, 6 green and 2
        // red columns.
        for (int x = 0; x < width; ++x)
            row[x] = x < width / 4      ? qRgb(0, 0, 255)
                : x < width - width / 4 ? qRgb(0, 255, 0)
                                        : qRgb(255, 0, 0);
    }
    return picture;
}

bool writePicture(const QImage &picture, const QString &path, int quality)
{
    const bool written = picture.save(path, nullptr, quality);
    EXPECT_TRUE(written) << "cannot write " << path.toStdString();
    return written;
}

double psnr(const QImage &a, const QImage &b)
{
    double squares = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                squares += d * d;
        }
    // One mean over all three channels. If every channel is off by 1 it is 1, which gives about
    // 48.1 dB; a mean of 0 cannot be divided by.
    const double mean = squares / (3.0 * a.width() * a.height());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}
