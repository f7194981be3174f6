/*
 * Holds the scalar stretch loops and builds the table through which faster ones are chosen. The
 * table starts from the plain offsets kernel with no gather kernels, and on x86-64 the level's
 * initialiser may overwrite entries.
 */
#include "imaging/stretch_kernels.h"

#include "imaging/whole_pixel.h"

namespace imaging {

void columnOffsetsPlain(int *offsets, std::int64_t first, std::int64_t count, int sourceWidth,
                        std::int64_t length, bool mirrored)
{
    for (std::int64_t d = 0; d < count; ++d) {
        const auto s = static_cast<int>((2 * (first + d) + 1) * sourceWidth / (2 * length));
        offsets[d] = 3 * (mirrored ? sourceWidth - 1 - s : s);
    }
}

void gatherPixelsPlain(const std::uint8_t *in, std::uint8_t *out, const int *offsets,
                       int firstPixel, int endPixel)
{
    // Offsets and out are both indexed from the start of the row, so a caller passes the row's own
    // out even for a middle range.
    for (int i = firstPixel; i < endPixel; ++i)
        copyWholePixel(in + offsets[i], out + 3 * i);
}

StretchKernels stretchKernelsFor(SimdLevel level)
{
    StretchKernels kernels {columnOffsetsPlain, nullptr, nullptr};
#if defined(__x86_64__)
    initStretchKernelsX86(kernels, level);
#else
    (void)level;
#endif
    return kernels;
}

const StretchKernels &stretchKernels()
{
    static const StretchKernels kernels = stretchKernelsFor(activeSimdLevel());
    return kernels;
}

} // namespace imaging
