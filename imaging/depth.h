#pragma once

#include <QImage>

namespace imaging {

// Converts a picture to a frame depth, each pixel to the nearest palette colour (smallest
// squared RGB distance, lowest index on a tie), without dithering:
//   1  -> Format_Mono, colour table black, white;
//   4  -> Format_Indexed8 on the 16 system colours (systemPalette16);
//   8  -> Format_Indexed8 on the 256-colour halftone palette (halftonePalette256);
//   24 -> Format_BGR888;
// any other value -> an unchanged copy. Alpha is ignored.
QImage convertToDepth(const QImage &picture, int pixelBits);

// The 16 system colours: black, maroon, green, olive, navy, purple, teal, silver, grey, red,
// lime, yellow, blue, fuchsia, aqua, white.
const QList<QRgb> &systemPalette16();

// The halftone palette: entries 0-215 the 6 x 6 x 6 colour cube, entry r * 36 + g * 6 + b
// holding (51 r, 51 g, 51 b); entries 216-255 forty extra greys, (255 k + 20) / 41 for
// k = 1..40, none of them on the cube.
const QList<QRgb> &halftonePalette256();

} // namespace imaging
