#pragma once

#include <QByteArray>
#include <QImage>

namespace imaging {

// True when the bytes are a PNG whose header says 16 bits per sample.
bool isSixteenBitPng(const QByteArray &data);

// Decodes a 16-bit PNG with libpng into Format_RGBA64 (not premultiplied): grey becomes RGB,
// a tRNS colour becomes alpha 0, a picture without alpha gets alpha 65535. Qt's reader
// mishandles tRNS at this depth. `size` is the header's size, already checked by the caller.
QImage decodeSixteenBitPng(const QByteArray &data, QSize size);

} // namespace imaging
