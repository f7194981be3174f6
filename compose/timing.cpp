/*
 * Converts picture times, GIF delays and sound lengths into whole numbers of video frames, and
 * shares a given number of frames among entries. The three conversions end in one rounding helper
 * on 128-bit integers, so large products keep their exact value until the final division. Sharing
 * works apart from them and uses the same wide type for its quotas. Nothing is kept between calls.
 */
#include "compose/timing.h"

#include <algorithm>
#include <cstdint>

namespace compose {
namespace {

using Wide = __int128;

// 7 / 2 gives quotient 3 and twiceRest 2, a tie with an odd quotient, so 4; 5 / 2 stays at 2.
// Results beyond 64 bits are capped at INT64_MAX.
std::int64_t roundHalfEvenWide(Wide numerator, Wide denominator)
{
    Wide quotient = numerator / denominator;
    const Wide twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 == 1))
        ++quotient;
    return std::int64_t(std::min<Wide>(quotient, INT64_MAX));
}

} // namespace

std::int64_t roundHalfEven(std::int64_t numerator, std::int64_t denominator)
{
    return roundHalfEvenWide(numerator, denominator);
}

// At scale 42, 1,000,000 microseconds over 42,000 is 23.8, so 24 frames; 10,000 microseconds round
// to 0 and are raised to 1. scale must not be 0.
std::int64_t framesForDuration(std::int64_t microseconds, std::uint32_t scale)
{
    if (microseconds <= 0)
        return 0;
    // seconds x 1000 / scale = microseconds / (1000 x scale)
    return std::max<std::int64_t>(1, roundHalfEven(microseconds, std::int64_t(scale) * 1000));
}

std::int32_t framesForGifDelay(std::int32_t delayMilliseconds, std::uint32_t scale)
{
    constexpr std::int32_t unsetDelay = 100;
    // A negative delay counts as unset too. The 64-bit type keeps delay * 1000 from overflowing.
    const std::int64_t delay = delayMilliseconds > 0 ? delayMilliseconds : unsetDelay;
    return std::int32_t(framesForDuration(delay * 1000, scale));
}

std::int64_t framesForSound(std::uint32_t soundLength, std::uint32_t soundScale,
                            std::uint32_t soundRate, std::uint32_t videoScale)
{
    if (soundRate == 0 || videoScale == 0)
        return 0;
    return roundHalfEvenWide(Wide(soundLength) * soundScale * 1000, Wide(soundRate) * videoScale);
}

std::vector<std::int32_t> shareFrames(std::span<const std::int32_t> counts, std::int64_t total)
{
    std::vector<std::int32_t> shared(counts.begin(), counts.end());
    std::int64_t sum = 0;
    std::vector<size_t> entries; // those with frames
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > 0) {
            sum += counts[i];
            entries.push_back(i);
        }
    }
    if (entries.empty())
        return shared;
    // No share can exceed total, so this cap makes the shares fit 32 bits.
    total = std::clamp<std::int64_t>(total, 0, INT32_MAX);

    std::vector<Wide> remainders(counts.size(), 0);
    std::int64_t given = 0;
    for (const size_t i : entries) {
        const Wide quota = Wide(total) * counts[i];
        shared[i] = std::int32_t(quota / sum);
        remainders[i] = quota % sum;
        given += shared[i];
    }
    // The frames left go to the largest remainders; stable sorting keeps earlier entries first.
    std::vector<size_t> byRemainder = entries;
    std::stable_sort(byRemainder.begin(), byRemainder.end(),
                     [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
    // Fewer frames are left than there are entries, so the index stays in range.
    for (std::int64_t k = 0; k < total - given; ++k)
        ++shared[byRemainder[size_t(k)]];

    // Counts {10, 1} with total 2 arrive here as {2, 0}; the second entry is raised to 1 and the
    // first drops to 1.
    for (const size_t i : entries) {
        if (shared[i] > 0)
            continue;
        shared[i] = 1;
        const auto largest
            = std::max_element(entries.begin(), entries.end(),
                               [&](size_t a, size_t b) { return shared[a] < shared[b]; });
        if (shared[*largest] > 1)
            --shared[*largest];
    }
    return shared;
}

} // namespace compose
