#include "fx/effects/x86/emboss_row.h"

#include <emmintrin.h>
#include <pthread.h>

#include <cstring>

// The per-pixel kernels for processors without AVX-512: table look-ups, the tables kept while
// the amount, threshold or channel table they were made for lasts, as the driver calls once
// per row.
namespace fx {

namespace {

// The tables below are one for every thread, remade when a call brings another channel table
// or amount: an effect's rows arrive from all threads at once, and a table per thread would
// be made that many times. Each row holds the read lock; writers go first so that a remake
// never waits behind a stream of rows.

// Returns with the read lock held on a table that holds(), which make() has made under the
// write lock where it did not.
template <typename Holds, typename Make>
void readLocked(pthread_rwlock_t *lock, Holds holds, Make make)
{
    for (;;) {
        pthread_rwlock_rdlock(lock);
        if (holds())
            return;
        pthread_rwlock_unlock(lock);
        pthread_rwlock_wrlock(lock);
        if (!holds())
            make();
        pthread_rwlock_unlock(lock);
    }
}

// Two channels per look-up: the pair table (128 KiB) stays in cache and halves the look-ups,
// which are all the work there is.
struct PairTable
{
    pthread_rwlock_t lock = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
    std::uint8_t of[256];
    bool made;
    std::uint16_t pairs[65536];
};
PairTable pairTable;

bool holdsPairsOf(const std::uint8_t *table)
{
    return pairTable.made && std::memcmp(pairTable.of, table, 256) == 0;
}

// Returns with the read lock held.
const std::uint16_t *readPairsOf(const std::uint8_t *table)
{
    PairTable &held = pairTable;
    readLocked(
        &held.lock, [&] { return holdsPairsOf(table); },
        [&] {
            for (int high = 0; high < 256; ++high)
                for (int low = 0; low < 256; ++low) {
                    const std::uint8_t bytes[2] = {table[low], table[high]};
                    std::memcpy(&held.pairs[high * 256 + low], bytes, 2);
                }
            std::memcpy(held.of, table, 256);
            held.made = true;
        });
    return held.pairs;
}

void lookUpPairs(const std::uint8_t *in, std::uint8_t *out, int count, const std::uint8_t *table)
{
    const std::uint16_t *pairs = readPairsOf(table);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, in + i, 8);
        std::uint64_t looked = 0;
        for (int k = 0; k < 4; ++k)
            looked |= std::uint64_t {pairs[(bytes >> (16 * k)) & 0xffff]} << (16 * k);
        std::memcpy(out + i, &looked, 8);
    }
    pthread_rwlock_unlock(&pairTable.lock);
    lookUpPlain(in + i, out + i, count - i, table);
}

// The new value of every channel value v for every grey g, g + (v - g) * amount / 255,
// truncated toward zero.
struct GreyTable
{
    pthread_rwlock_t lock = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
    int amount;
    bool made;
    std::uint8_t towardGrey[256 * 256];
};
GreyTable greyTable;

bool holdsGreysOf(int amount)
{
    return greyTable.made && greyTable.amount == amount;
}

// Returns with the read lock held.
const std::uint8_t *readGreysOf(int amount)
{
    GreyTable &held = greyTable;
    readLocked(
        &held.lock, [&] { return holdsGreysOf(amount); },
        [&] {
            for (int g = 0; g < 256; ++g)
                for (int v = 0; v < 256; ++v) {
                    const int value = g + (v - g) * amount / 255;
                    held.towardGrey[g * 256 + v]
                        = static_cast<std::uint8_t>(value < 0         ? 0
                                                        : value > 255 ? 255
                                                                      : value);
                }
            held.amount = amount;
            held.made = true;
        });
    return held.towardGrey;
}

void saturateLookedUp(std::uint8_t *px, int width, int amount)
{
    const std::uint8_t *const towardGrey = readGreysOf(amount);
    for (int x = 0; x < width; ++x, px += 3) {
        const int blue = px[0];
        const int green = px[1];
        const int red = px[2];
        const std::uint8_t *fromGrey = towardGrey + (blue + green + red) / 3 * 256;
        px[0] = fromGrey[blue];
        px[1] = fromGrey[green];
        px[2] = fromGrey[red];
    }
    pthread_rwlock_unlock(&greyTable.lock);
}

// 255 - v is v with every bit flipped: each pixel whose channel sum exceeds 3 threshold + 2
// (its truncated mean exceeds threshold) is XORed with all ones, four pixels at a time.
void solarizeFlipped(const std::uint8_t *in, std::uint8_t *out, int width, int threshold)
{
    // Thresholds beyond the sums' range flip every pixel or none.
    const int bounded = threshold < -1 ? -1 : threshold > 255 ? 255 : threshold;
    const __m128i above = _mm_set1_epi32(3 * bounded + 2);
    const __m128i lowAndHigh = _mm_set1_epi32(0x00ff00ff);
    const __m128i ones = _mm_set1_epi16(1);
    // Four pixels' 12 bytes go one pixel to a dword lane (its low three bytes) and back: a
    // shift by k bytes moves pixel k into lane k, and out again.
    const __m128i lane0 = _mm_set_epi32(0, 0, 0, 0xffffff);
    const __m128i lane1 = _mm_set_epi32(0, 0, 0xffffff, 0);
    const __m128i lane2 = _mm_set_epi32(0, 0xffffff, 0, 0);
    const __m128i lane3 = _mm_set_epi32(0xffffff, 0, 0, 0);
    int x = 0;
    // Each load reads 16 bytes for the 12 it changes.
    for (; x + 6 <= width; x += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 3 * x));
        const __m128i pixels
            = _mm_or_si128(_mm_or_si128(_mm_and_si128(bytes, lane0),
                                        _mm_and_si128(_mm_slli_si128(bytes, 1), lane1)),
                           _mm_or_si128(_mm_and_si128(_mm_slli_si128(bytes, 2), lane2),
                                        _mm_and_si128(_mm_slli_si128(bytes, 3), lane3)));
        // Blue plus green and red in 16-bit halves, then the halves added.
        const __m128i pairs = _mm_add_epi16(_mm_and_si128(pixels, lowAndHigh),
                                            _mm_and_si128(_mm_srli_epi32(pixels, 8), lowAndHigh));
        const __m128i flip = _mm_cmpgt_epi32(_mm_madd_epi16(pairs, ones), above);
        const __m128i flipBytes = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(flip, lane0), _mm_srli_si128(_mm_and_si128(flip, lane1), 1)),
            _mm_or_si128(_mm_srli_si128(_mm_and_si128(flip, lane2), 2),
                         _mm_srli_si128(_mm_and_si128(flip, lane3), 3)));
        const __m128i flipped = _mm_xor_si128(bytes, flipBytes);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 3 * x), flipped);
        const int last = _mm_cvtsi128_si32(_mm_srli_si128(flipped, 8));
        std::memcpy(out + 3 * x + 8, &last, 4);
    }
    solarizePlain(in + 3 * x, out + 3 * x, width - x, threshold);
}

} // namespace

void initPixelKernelsSse2(PixelKernels &kernels)
{
    kernels.lookUp = lookUpPairs;
    kernels.saturate = saturateLookedUp;
    kernels.solarize = solarizeFlipped;
    kernels.embossRow = embossRowVector;
}

} // namespace fx
