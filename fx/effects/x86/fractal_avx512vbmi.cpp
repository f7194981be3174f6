#include "fx/effects/x86/fractal_lanes.h"

#include <immintrin.h>

namespace fx {

namespace {

// The same steps, then the colours picked and laid out as 48 bytes in registers by two byte
// permutes, and one masked store: painting byte by byte from the steps cost as much as
// the escapes.
void paintPointsAvx512Vbmi(const FractalPoints &points, int limit, int count, std::uint8_t *out)
{
    using LaneFlags = FractalLanes<8>::Flags;
    LaneFlags steps[2];
    // One test instruction: ask at every step.
    escapeSteps<8, 2, 1>(points, 0, limit, steps, [](const LaneFlags &flags) {
        __m512i lanes;
        std::memcpy(&lanes, &flags, sizeof lanes);
        return _mm512_test_epi64_mask(lanes, lanes) != 0;
    });
    // The unmasked forms start from "undefined" vectors, which GCC 12 warns about.
    const __mmask64 kAll = _cvtu64_mask64(~std::uint64_t {0});
    const __m512i limits = _mm512_set1_epi64(limit);
    const __m512i fifteen = _mm512_set1_epi64(15);
    // Steps are never negative, so step % 16 is step & 15.
    const auto indices = [&](const LaneFlags &lanes) {
        __m512i step;
        std::memcpy(&step, &lanes, sizeof step);
        return _mm512_maskz_cvtepi64_epi8(
            0xff, _mm512_maskz_and_epi64(_mm512_cmpneq_epi64_mask(step, limits), step, fifteen));
    };
    // Byte j of the output is byte j % 3 of pixel j / 3's colour.
    alignas(64) static constexpr std::uint8_t kPixelOfByte[64] = {
        0, 0, 0, 1, 1, 1, 2,  2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  5,  6,  6,  6,  7,  7,  7,
        8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15};
    alignas(64) static constexpr std::uint8_t kChannelOfByte[64]
        = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2,
           0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    const __m512i pixelIndices
        = _mm512_castsi128_si512(_mm_unpacklo_epi64(indices(steps[0]), indices(steps[1])));
    const __m512i perPixelByte
        = _mm512_maskz_permutexvar_epi8(kAll, _mm512_load_si512(kPixelOfByte), pixelIndices);
    const __m512i paletteBytes = _mm512_add_epi8(
        _mm512_add_epi8(perPixelByte, _mm512_add_epi8(perPixelByte, perPixelByte)),
        _mm512_load_si512(kChannelOfByte));
    const __m512i palette
        = _mm512_maskz_loadu_epi8(_cvtu64_mask64((std::uint64_t {1} << 48) - 1), kFractalPalette);
    const __m512i colours = _mm512_maskz_permutexvar_epi8(kAll, paletteBytes, palette);
    // Plain stores cost half what a byte-masked one does; the last block of a row takes the
    // mask.
    if (count == kFractalPoints) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm512_castsi512_si256(colours));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 32),
                         _mm512_extracti32x4_epi32(colours, 2));
    } else {
        _mm512_mask_storeu_epi8(out, _cvtu64_mask64((std::uint64_t {1} << (3 * count)) - 1),
                                colours);
    }
}

} // namespace

void initFractalKernelsAvx512Vbmi(FractalKernels &kernels)
{
    kernels.paintPoints = paintPointsAvx512Vbmi;
}

} // namespace fx
