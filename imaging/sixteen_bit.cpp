/*
 * Turns pictures with 16 bits per channel into opaque 8-bit ones by laying them over black. Rows
 * come in as Grayscale16, premultiplied or straight 64-bit pixels, and the row loop feeds them to
 * eightBitPixel, which scales one channel at a time through overBlack. The alpha handed along is
 * full scale wherever the colour needs no further multiplying.
 */
#include "imaging/sixteen_bit.h"

#include <cstdint>

namespace imaging {
namespace {

constexpr std::uint64_t fullScale = 65535;

// No ties: the numerator is even when doubled, the odd denominator squared is not.
std::uint32_t overBlack(std::uint64_t colour, std::uint64_t alpha)
{
    constexpr std::uint64_t denominator = fullScale * fullScale;
    // Adding half the denominator before dividing rounds to nearest: opaque 32768 gives 127.502
    // and so 128, while 32767 gives 127.498 and so 127. The largest product, 65535 * 65535 * 255,
    // is about 1.1e12, far inside 64 bits.
    return std::uint32_t((colour * alpha * 255 + denominator / 2) / denominator);
}

QRgb eightBitPixel(QRgba64 pixel, std::uint64_t alpha)
{
    return 0xff000000u | overBlack(pixel.red(), alpha) << 16 | overBlack(pixel.green(), alpha) << 8
        | overBlack(pixel.blue(), alpha);
}

} // namespace

bool isSixteenBitPicture(const QImage &picture)
{
    return picture.format() == QImage::Format_Grayscale16 || picture.depth() == 64;
}

QImage eightBitsOverBlack(const QImage &picture)
{
    const bool grey = picture.format() == QImage::Format_Grayscale16;
    // Premultiplied colour is already over black; other formats keep their alpha apart.
    const bool premultiplied = picture.format() == QImage::Format_RGBA64_Premultiplied;
    const QImage source
        = grey || premultiplied ? picture : picture.convertToFormat(QImage::Format_RGBA64);
    QImage result(source.size(), QImage::Format_RGB32);
    // Null for an empty source or a failed allocation; there are no rows to write then.
    if (result.isNull())
        return result;
    for (int y = 0; y < source.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        if (grey) {
            const auto *in = reinterpret_cast<const std::uint16_t *>(source.constScanLine(y));
            for (int x = 0; x < source.width(); ++x)
                out[x]
                    = eightBitPixel(QRgba64::fromRgba64(in[x], in[x], in[x], fullScale), fullScale);
        } else {
            const auto *in = reinterpret_cast<const QRgba64 *>(source.constScanLine(y));
            for (int x = 0; x < source.width(); ++x)
                out[x] = eightBitPixel(in[x], premultiplied ? fullScale : in[x].alpha());
        }
    }
    return result;
}

} // namespace imaging
