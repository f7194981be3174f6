#pragma once

#include "vfw/stream_data.h"

#include <memory>

namespace vfw {

// Reads a WAVE file as one audio stream whose header reads like an AVI audio stream's:
// sample size and scale are the block align, rate the average bytes per second.
HRESULT readWaveFile(const std::shared_ptr<Storage> &storage, std::shared_ptr<StreamData> &stream);

} // namespace vfw
