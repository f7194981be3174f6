#include "fx/effects/x86/emboss_row.h"

#include <cstring>

// The per-pixel kernels for processors without AVX-512: table look-ups, the tables made once
// per thread for the amount, threshold or channel table in force and kept while it lasts, as
// the driver calls once per row.
namespace fx {

namespace {

// Two channels per look-up: the pair table (128 KiB) stays in cache and halves the look-ups,
// which are all the work there is.
struct PairTable
{
    std::uint8_t of[256];
    bool made;
    std::uint16_t pairs[65536];
};
thread_local PairTable pairTable;

const std::uint16_t *pairsFor(const std::uint8_t *table)
{
    PairTable &held = pairTable;
    if (held.made && std::memcmp(held.of, table, 256) == 0)
        return held.pairs;
    for (int high = 0; high < 256; ++high)
        for (int low = 0; low < 256; ++low) {
            const std::uint8_t bytes[2] = {table[low], table[high]};
            std::memcpy(&held.pairs[high * 256 + low], bytes, 2);
        }
    std::memcpy(held.of, table, 256);
    held.made = true;
    return held.pairs;
}

void lookUpPairs(const std::uint8_t *in, std::uint8_t *out, int count, const std::uint8_t *table)
{
    const std::uint16_t *pairs = pairsFor(table);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, in + i, 8);
        std::uint64_t looked = 0;
        for (int k = 0; k < 4; ++k)
            looked |= std::uint64_t {pairs[(bytes >> (16 * k)) & 0xffff]} << (16 * k);
        std::memcpy(out + i, &looked, 8);
    }
    lookUpPlain(in + i, out + i, count - i, table);
}

// (v - g) * amount / 255 for every v - g in -255 .. 255, truncated toward zero.
struct SaturationSteps
{
    int amount;
    bool made;
    int step[511];
};
thread_local SaturationSteps saturationSteps;

void saturateStepped(std::uint8_t *px, int width, int amount)
{
    SaturationSteps &held = saturationSteps;
    if (!held.made || held.amount != amount) {
        for (int d = -255; d <= 255; ++d)
            held.step[d + 255] = d * amount / 255;
        held.amount = amount;
        held.made = true;
    }
    const int *const step = held.step + 255;
    for (int x = 0; x < width; ++x, px += 3) {
        const int grey = (px[0] + px[1] + px[2]) / 3;
        for (int c = 0; c < 3; ++c) {
            const int value = grey + step[px[c] - grey];
            px[c] = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
}

// 255 - v is v with every bit flipped: a mask per channel sum says whether to.
struct FlipMasks
{
    int threshold;
    bool made;
    std::uint8_t ofSum[3 * 255 + 1];
};
thread_local FlipMasks flipMasks;

void solarizeMasked(const std::uint8_t *__restrict in, std::uint8_t *__restrict out, int width,
                    int threshold)
{
    FlipMasks &held = flipMasks;
    if (!held.made || held.threshold != threshold) {
        for (int sum = 0; sum <= 3 * 255; ++sum)
            held.ofSum[sum] = sum / 3 > threshold ? 0xff : 0;
        held.threshold = threshold;
        held.made = true;
    }
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        const std::uint8_t mask = held.ofSum[in[0] + in[1] + in[2]];
        for (int c = 0; c < 3; ++c)
            out[c] = in[c] ^ mask;
    }
}

} // namespace

void initPixelKernelsSse2(PixelKernels &kernels)
{
    kernels.lookUp = lookUpPairs;
    kernels.saturate = saturateStepped;
    kernels.solarize = solarizeMasked;
    kernels.embossRow = embossRowVector;
}

} // namespace fx
