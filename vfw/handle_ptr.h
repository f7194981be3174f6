#pragma once

#include "vfw/avifile.h"

#include <memory>

namespace vfw {

// Owners that give back one reference of an AVI handle when they go.
struct FileRelease
{
    void operator()(PAVIFILE file) const { AVIFileRelease(file); }
};
struct StreamRelease
{
    void operator()(PAVISTREAM stream) const { AVIStreamRelease(stream); }
};
struct GetFrameClose
{
    void operator()(PGETFRAME getFrame) const { AVIStreamGetFrameClose(getFrame); }
};
using FilePtr = std::unique_ptr<AviFile, FileRelease>;
using StreamPtr = std::unique_ptr<AviStream, StreamRelease>;
using GetFramePtr = std::unique_ptr<GetFrame, GetFrameClose>;

} // namespace vfw
