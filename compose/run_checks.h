#pragma once

#include "compose/composition.h"

namespace compose {

// Settings that can give no usable file are refused before anything is written. A rate of
// 0 stops with the division error where the stream timing is computed.
void checkRunSettings(const CompositionRun &run);

} // namespace compose
