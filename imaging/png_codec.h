#pragma once

#include <QByteArray>
#include <QImage>

namespace imaging {

// A lossless 8-bit RGB PNG of the picture (any format; alpha is dropped). Rows are stored
// unfiltered and deflated at zlib's default level, as ffmpeg's PNG encoder does: choosing a
// filter for every row costs more time than its smaller files save. Empty on failure.
QByteArray encodePng(const QImage &picture);

} // namespace imaging
