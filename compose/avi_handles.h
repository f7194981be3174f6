#pragma once

#include "vfw/avifile.h"
#include "vfw/handle_ptr.h"

namespace compose {

using StreamHandle = vfw::StreamPtr;
using FileHandle = vfw::FilePtr;

} // namespace compose
