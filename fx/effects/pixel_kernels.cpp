/*
 * Plain per-pixel and per-byte routines, and the table through which callers reach them or the
 * versions chosen for the processor level. Each output depends only on its own pixel or byte
 * position, so vector versions can hand over the tail of a row at any pixel.
 */
#include "fx/effects/pixel_kernels.h"

#include "imaging/numeric.h"

namespace fx {

void lookUpPlain(const std::uint8_t *in, std::uint8_t *out, int count, const std::uint8_t *table)
{
    for (int i = 0; i < count; ++i)
        out[i] = table[in[i]];
}

void filterChannelPlain(std::uint8_t *px, int width, int tested, bool clear,
                        const std::uint8_t *mask)
{
    for (int x = 0; x < width; ++x, px += 3) {
        // Looked up before the clear, which wipes the tested channel too.
        const std::uint8_t value = mask[px[tested]];
        if (clear)
            px[0] = px[1] = px[2] = 0;
        px[tested] = value;
    }
}

void solarizePlain(const std::uint8_t *in, std::uint8_t *out, int width, int threshold)
{
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        // A mean equal to the threshold does not flip: 100, 101, 101 has the truncated mean 100
        // and stays as it is at threshold 100.
        const bool flip = (in[0] + in[1] + in[2]) / 3 > threshold;
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>(flip ? 255 - in[c] : in[c]);
    }
}

void embossRowPlain(std::uint8_t *row, const std::uint8_t *below, int count)
{
    // The result runs from 0 to 255 without a clamp; equal bytes give 127.
    for (int i = 0; i < count; ++i)
        row[i] = static_cast<std::uint8_t>((row[i] + 255 - below[i]) / 2);
}

void saturatePlain(std::uint8_t *px, int width, int amount)
{
    for (int x = 0; x < width; ++x, px += 3) {
        // Taken before the loop overwrites the channels. Amount 0 leaves only this grey and 255
        // changes nothing; at 510 with grey 120, a channel of 100 becomes 80.
        const int grey = (px[0] + px[1] + px[2]) / 3;
        for (int c = 0; c < 3; ++c)
            px[c] = imaging::ClampByte(grey + (px[c] - grey) * amount / 255);
    }
}

PixelKernels pixelKernelsFor(imaging::SimdLevel level)
{
    PixelKernels kernels {lookUpPlain, filterChannelPlain, saturatePlain, solarizePlain,
                          embossRowPlain};
#if defined(__x86_64__)
    initPixelKernelsX86(kernels, level);
#else
    (void)level;
#endif
    return kernels;
}

const PixelKernels &pixelKernels()
{
    static const PixelKernels kernels = pixelKernelsFor(imaging::activeSimdLevel());
    return kernels;
}

} // namespace fx
