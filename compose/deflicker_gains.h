#pragma once

#include "compose/composition.h"

#include <cstddef>
#include <vector>

namespace compose {

// The deflicker gain of every entry of the run's FrameList, from the brightness of its
// picture decoded small, measured on a pool of workers holding at most about budgetBytes;
// empty when the run does not deflicker. Throws pictoreel::Error when a picture cannot be read.
std::vector<double> runDeflickerGains(const CompositionRun &run, int workerCount,
                                      std::size_t budgetBytes);

} // namespace compose
