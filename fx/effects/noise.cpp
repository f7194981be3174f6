#include "fx/effects/noise.h"

#include "fx/effects/entries.h"
#include "imaging/numeric.h"
#include "imaging/random.h"

namespace fx {

using imaging::ClampByte;

void colorNoise(const imaging::RowView &working, int spread)
{
    imaging::RandomGenerator &random = imaging::processRandom();
    const int half = spread / 2;
    for (int y = 0; y < working.height; ++y) {
        std::uint8_t *px = working.row(y);
        for (int i = 0; i < 3 * working.width; ++i)
            px[i] = ClampByte(px[i] + random.next(spread) - half);
    }
}

void monoNoise(const imaging::RowView &working, int spread)
{
    imaging::RandomGenerator &random = imaging::processRandom();
    const int half = spread / 2;
    for (int y = 0; y < working.height; ++y) {
        std::uint8_t *px = working.row(y);
        for (int x = 0; x < working.width; ++x, px += 3) {
            const int shift = random.next(spread) - half;
            for (int c = 0; c < 3; ++c)
                px[c] = ClampByte(px[c] + shift);
        }
    }
}

namespace entry {

void colorNoise(const Pictures &pictures, int s, int)
{
    fx::colorNoise(pictures.working, s);
}

void monoNoise(const Pictures &pictures, int s, int)
{
    fx::monoNoise(pictures.working, s);
}

} // namespace entry

} // namespace fx
