#pragma once

#include <QByteArray>
#include <QImage>

#include <cstddef>

namespace imaging {

// A lossless 8-bit RGB PNG of the picture (any format; alpha is dropped). Rows are stored
// unfiltered and deflated at level 6, as ffmpeg's PNG encoder does: choosing a filter for
// every row costs more time than its smaller files save. Empty on failure.
QByteArray encodePng(const QImage &picture);

// Pictures up to this many bytes of rows are deflated whole, by libdeflate, smaller and in
// less than half zlib's time; larger ones are streamed through libpng, so that memory stays
// a few rows above the picture's own.
constexpr std::size_t largestWholePngRows = std::size_t(256) << 20;
QByteArray encodePng(const QImage &picture, std::size_t wholeRowsLimit);

} // namespace imaging
