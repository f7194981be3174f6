#pragma once

#include "vfw/avifile.h"
#include "vfw/handle_ptr.h"

#include <memory>

namespace compose {

using StreamHandle = vfw::StreamPtr;
using FileHandle = vfw::FilePtr;

// The scratch file is released until no reference is left, so that it is finished and
// closed at the end of every run.
struct ScratchFileRelease
{
    void operator()(vfw::PAVIFILE file) const
    {
        while (vfw::AVIFileRelease(file) > 0) { }
    }
};
using ScratchFileHandle = std::unique_ptr<vfw::AviFile, ScratchFileRelease>;

// The AVI state of one ComposeAvi run. Members are released in reverse order: the editable
// streams before the scratch file they came from.
struct ComposeState
{
    ScratchFileHandle ScratchFile;
    StreamHandle EditVideoStream;
    StreamHandle EditAudioStream;
    vfw::AVICOMPRESSOPTIONS CompressOptions;
    // Points at CompressOptions, or is null when the compression choice was cancelled.
    vfw::AVICOMPRESSOPTIONS *CompressOptionsRef = nullptr;

    ComposeState() = default;
    ComposeState(const ComposeState &) = delete; // CompressOptionsRef points into it
    ComposeState &operator=(const ComposeState &) = delete;
};

} // namespace compose
