#include "fx/effects/plasma.h"

#include "fx/effects/picture_buffer.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx {

using std::uint8_t;

void plasma(const imaging::RowView &source, const imaging::RowView &map,
            const imaging::RowView &working, double length, double angleDivisor)
{
    length = std::max(length, 5.0);
    angleDivisor = std::max(angleDivisor, 10.0);

    std::array<int, 256> acrossOf;
    std::array<int, 256> downOf;
    for (int shade = 0; shade < 256; ++shade) {
        const double angle = shade / angleDivisor;
        acrossOf[shade] = static_cast<int>(imaging::roundHalfEven(-length * std::sin(angle)));
        downOf[shade] = static_cast<int>(imaging::roundHalfEven(length * std::cos(angle)));
    }

    forEachRowBand(working.width, working.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const uint8_t *shades = map.row(y);
            uint8_t *out = working.row(y);
            for (int x = 0; x < working.width; ++x) {
                const uint8_t shade = shades[3 * x]; // blue
                const int fromX = x + acrossOf[shade];
                const int fromY = y + downOf[shade];
                if (fromX >= 0 && fromX < working.width && fromY >= 0 && fromY < working.height)
                    copyPixel(source.pixel(fromX, fromY), out + 3 * x);
            }
        }
    });
}

} // namespace fx
