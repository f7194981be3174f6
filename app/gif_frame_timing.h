#pragma once

#include "app/picture_list.h"

#include <cstdint>
#include <optional>
#include <vector>

// Gives the GIF frames from entry `first` on the counts of their own delays at `framesPerSecond`,
// each ending on the frame nearest to the list's running time; the entries before `first` and
// still pictures keep their counts. Nothing changes at a rate that has no stream timing.
void timeGifFrames(PictureList &list, int framesPerSecond, int first);

// Gives the entries that have a time (one element per entry) the counts of their running
// total at `framesPerSecond`; the others keep theirs. Nothing changes at a rate that has no
// stream timing.
void timeEntries(PictureList &list, const std::vector<std::optional<std::int64_t>> &times,
                 int framesPerSecond);
