#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// A picture that exists nowhere but in the list (an effect's result), kept compressed
// without loss: restore() gives it back bit for bit, in its own format.
class KeptPicture
{
public:
    explicit KeptPicture(const QImage &picture);
    // Throws pictoreel::Error when memory runs out.
    QImage restore() const;

private:
    QSize size;
    QImage::Format format;
    QList<QRgb> colourTable;
    QByteArray compressedBits;
};
