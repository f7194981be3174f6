#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace compose {

// numerator / denominator rounded to the nearest whole number, halves to the even neighbour;
// both non-negative, denominator above 0.
std::int64_t roundHalfEven(std::int64_t numerator, std::int64_t denominator);

// Frames that show a picture for `microseconds` in a stream of the given scale (dwRate 1000):
// round-half-even(seconds x 1000 / scale), at least 1 for any time above 0, none for 0.
std::int64_t framesForDuration(std::int64_t microseconds, std::uint32_t scale);

// How long a GIF frame shows, from its delay in milliseconds; a delay of 0 counts as 100 ms, as
// browsers show it.
std::int64_t gifDelayMicroseconds(std::int32_t delayMilliseconds);

// Counts for a list in which some entries are timed. An entry without a time keeps its count
// (none when 0 or less); a timed entry ends on the frame nearest (ties to even) to the sum of
// the times so far, entries counted in frames adding their length, so the list lasts its whole
// time to the nearest frame rather than gathering each entry's rounding. A time above 0 still
// gets at least one frame. `microseconds` has one element per count.
std::vector<std::int32_t> countsForTimes(std::span<const std::int32_t> counts,
                                         std::span<const std::optional<std::int64_t>> microseconds,
                                         std::uint32_t scale);

// Frames of a video that lasts as long as a sound of `soundLength` samples at
// `soundRate / soundScale` samples a second: round-half-even(sound seconds x 1000 / scale).
std::int64_t framesForSound(std::uint32_t soundLength, std::uint32_t soundScale,
                            std::uint32_t soundRate, std::uint32_t videoScale);

// The counts scaled so that they add up to `total`: shared in proportion to the positive
// counts by largest remainder (ties to the earlier entry). An entry that had frames keeps at
// least one, taken from the entry with the largest share (the earlier one on a tie), so the
// total holds unless there are more such entries than frames. Counts of 0 or less stay.
std::vector<std::int32_t> shareFrames(std::span<const std::int32_t> counts, std::int64_t total);

// shareFrames for a list in which GIF frames keep their own timing: the frames of one GIF
// (entries with the same group number, -1 for none) together count as one picture of count 1
// in the sharing, and share what it gets among themselves by their counts, so they keep their
// relative delays. `groups` has one element per count.
std::vector<std::int32_t> shareFramesByPictures(std::span<const std::int32_t> counts,
                                                std::span<const int> groups, std::int64_t total);

} // namespace compose
