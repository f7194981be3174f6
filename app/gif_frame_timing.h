#pragma once

#include "app/picture_list.h"

// Gives the GIF frames from entry `first` on the counts of their own delays at `framesPerSecond`,
// each ending on the frame nearest to the list's running time; the entries before `first` and
// still pictures keep their counts. Nothing changes at a rate that has no stream timing.
void timeGifFrames(PictureList &list, int framesPerSecond, int first);
