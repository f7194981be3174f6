#pragma once

#include "vfw/stream_data.h"

#include <memory>
#include <vector>

namespace vfw {

// Reads the headers and sample index of an AVI file (AVI 1.0 and OpenDML). Video and audio
// streams are kept, in file order; other stream types are skipped.
HRESULT readAviFile(const std::shared_ptr<Storage> &storage,
                    std::vector<std::shared_ptr<StreamData>> &streams);

} // namespace vfw
