/*
 * Converts between times and frame counts and shares a number of frames among the entries of a
 * list. A video scale stands for milliseconds per frame, and the arithmetic stays in whole
 * numbers, with halves rounded to the even neighbour. Lists of times are rounded at their running
 * totals, so errors do not add up. Sharing hands out whole frames by largest remainder, and
 * sharing by pictures applies that twice, first among pictures and then inside each group.
 */
#include "compose/timing.h"

#include <algorithm>
#include <cstdint>

namespace compose {
namespace {

using Wide = __int128;

// Meant for a numerator of 0 or more and a positive denominator. 5 / 2 leaves a tie on the even 2
// and stays 2; 7 / 2 leaves one on the odd 3 and becomes 4.
std::int64_t roundHalfEvenWide(Wide numerator, Wide denominator)
{
    Wide quotient = numerator / denominator;
    const Wide twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 == 1))
        ++quotient;
    return std::int64_t(std::min<Wide>(quotient, INT64_MAX));
}

} // namespace

// Going through 128 bits lets the remainder be doubled without overflow.
std::int64_t roundHalfEven(std::int64_t numerator, std::int64_t denominator)
{
    return roundHalfEvenWide(numerator, denominator);
}

// A positive time gets at least one frame: at scale 40, 10000 microseconds round to 0 and become
// 1, while 100000 are 2.5 frames and become 2. The scale must not be 0.
std::int64_t framesForDuration(std::int64_t microseconds, std::uint32_t scale)
{
    if (microseconds <= 0)
        return 0;
    // seconds x 1000 / scale = microseconds / (1000 x scale)
    return std::max<std::int64_t>(1, roundHalfEven(microseconds, std::int64_t(scale) * 1000));
}

std::int64_t gifDelayMicroseconds(std::int32_t delayMilliseconds)
{
    constexpr std::int32_t unsetDelay = 100;
    // Widened before multiplying, since a long delay in microseconds does not fit 32 bits.
    return std::int64_t(delayMilliseconds > 0 ? delayMilliseconds : unsetDelay) * 1000;
}

// Rounds where each timed entry ends, not how long it lasts. Three entries of 100000 microseconds
// at scale 40 end at 2, 5 and 8 frames, so they get 2, 3 and 3; rounded singly they would get 2
// each and fall short. Both spans must have the same length.
std::vector<std::int32_t> countsForTimes(std::span<const std::int32_t> counts,
                                         std::span<const std::optional<std::int64_t>> microseconds,
                                         std::uint32_t scale)
{
    std::vector<std::int32_t> result(counts.begin(), counts.end());
    const std::int64_t frameMicroseconds = std::int64_t(scale) * 1000;
    std::int64_t elapsed = 0; // microseconds of the entries so far
    std::int64_t end = 0; // frames of the entries so far
    for (size_t i = 0; i < result.size(); ++i) {
        if (!microseconds[i]) {
            const std::int64_t frames = std::max(0, result[i]);
            // An entry without a time keeps its count but still moves both totals on, so later
            // timed entries are rounded from the right place.
            elapsed += frames * frameMicroseconds;
            end += frames;
            continue;
        }
        const std::int64_t time = std::max<std::int64_t>(0, *microseconds[i]);
        elapsed = std::min(elapsed + time, INT64_MAX / 2);
        // A time of 0 gives no frames; a longer one gives at least one, even when the rounded end
        // has not moved.
        const std::int64_t newEnd
            = time > 0 ? std::max(end + 1, framesForDuration(elapsed, scale)) : end;
        result[i] = std::int32_t(std::min<std::int64_t>(newEnd - end, INT32_MAX));
        end = newEnd;
    }
    return result;
}

std::int64_t framesForSound(std::uint32_t soundLength, std::uint32_t soundScale,
                            std::uint32_t soundRate, std::uint32_t videoScale)
{
    if (soundRate == 0 || videoScale == 0)
        return 0;
    // 441000 samples at scale 1 and rate 44100 last 10 seconds, which is 250 frames at a video
    // scale of 40. The product can pass 64 bits.
    return roundHalfEvenWide(Wide(soundLength) * soundScale * 1000, Wide(soundRate) * videoScale);
}

// Shares by count: 1, 1 and 2 with a total of 10 have quotas of 2.5, 2.5 and 5, so they get 2, 2
// and 5, and the frame left goes to the first, giving 3, 2 and 5. Entries with no frames stay as
// they are.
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
    // Fewer frames are left than there are entries, because each remainder is less than one frame,
    // so the index stays in range.
    for (std::int64_t k = 0; k < total - given; ++k)
        ++shared[byRemainder[size_t(k)]];

    // An entry that had frames keeps at least one, taken from the largest share. When no share is
    // above 1 the sum passes the total: three equal entries sharing 2 end with 1 each.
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

// A group weighs 1 however many frames it has. Counts 1, 3, 3 with groups -1, 0, 0 and a total of
// 10 make two equal units of 5; the group splits its 5 into 3 and 2, giving 5, 3, 2.
std::vector<std::int32_t> shareFramesByPictures(std::span<const std::int32_t> counts,
                                                std::span<const int> groups, std::int64_t total)
{
    // One unit per still picture and one per GIF that has frames, in list order.
    std::vector<std::int32_t> unitCounts;
    std::vector<int> unitOf(counts.size(), -1);
    std::vector<int> unitOfGroup;
    std::vector<int> groupNumbers;
    for (size_t i = 0; i < counts.size(); ++i) {
        // An entry without frames gets its own unit too, and shareFrames passes its count through
        // unchanged.
        if (groups[i] < 0 || counts[i] <= 0) {
            unitOf[i] = int(unitCounts.size());
            unitCounts.push_back(counts[i]);
            continue;
        }
        const auto known = std::find(groupNumbers.begin(), groupNumbers.end(), groups[i]);
        // Members of a group need not be next to each other; a later one joins the unit made for
        // the first.
        if (known != groupNumbers.end()) {
            unitOf[i] = unitOfGroup[size_t(known - groupNumbers.begin())];
            continue;
        }
        groupNumbers.push_back(groups[i]);
        unitOfGroup.push_back(int(unitCounts.size()));
        unitOf[i] = int(unitCounts.size());
        unitCounts.push_back(1);
    }
    const std::vector<std::int32_t> unitShares = shareFrames(unitCounts, total);

    std::vector<std::int32_t> shared(counts.begin(), counts.end());
    for (size_t g = 0; g < groupNumbers.size(); ++g) {
        std::vector<size_t> members;
        std::vector<std::int32_t> memberCounts;
        for (size_t i = 0; i < counts.size(); ++i)
            if (groups[i] == groupNumbers[g] && counts[i] > 0) {
                members.push_back(i);
                memberCounts.push_back(counts[i]);
            }
        // Members keep at least one frame each, so a group with more members than its share goes
        // over it.
        const std::vector<std::int32_t> memberShares
            = shareFrames(memberCounts, unitShares[size_t(unitOfGroup[g])]);
        for (size_t k = 0; k < members.size(); ++k)
            shared[members[k]] = memberShares[k];
    }
    for (size_t i = 0; i < counts.size(); ++i)
        if (groups[i] < 0 || counts[i] <= 0)
            shared[i] = unitShares[size_t(unitOf[i])];
    return shared;
}

} // namespace compose
