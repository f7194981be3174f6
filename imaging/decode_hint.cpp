/*
 * Chooses how far a JPEG may shrink while decoding.
 */
#include "imaging/decode_hint.h"

namespace imaging {

int jpegScaleDenominator(QSize stored, QSize drawn)
{
    if (drawn.isEmpty() || stored.isEmpty())
        return 1;
    // Largest first: 1001 pixels drawn at 126 give (1001 + 7) / 8 = 126, which still covers.
    for (int denominator : {8, 4, 2}) {
        const int width = (stored.width() + denominator - 1) / denominator;
        const int height = (stored.height() + denominator - 1) / denominator;
        if (width >= drawn.width() && height >= drawn.height())
            return denominator;
    }
    return 1;
}

} // namespace imaging
