#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace imaging {

// Decodes every frame of a GIF file as the whole logical screen after that frame was drawn
// (Format_RGB32): frames are placed at their offsets, transparent pixels keep what is below,
// and each frame's disposal (keep, restore to the background colour, restore to the previous
// state) is applied before the next one. Uncovered pixels show the background colour of the
// global colour table (black without one). A cut or malformed file throws pictoreel::Error.
// With `delays`, it receives each frame's delay in milliseconds (the file's hundredths x 10;
// 0 where the file gives none).
std::vector<QImage> decodeGifFrames(const QByteArray &data, std::vector<int> *delays = nullptr);

} // namespace imaging
