#pragma once

#include "compose/avi_handles.h"
#include "compose/composition.h"

namespace compose {

// Writes run.FrameList as an uncompressed video stream into a freshly created scratch file,
// every frame a key frame, after asking for the compression the final save will apply, and
// makes the editable copy of that stream. Fills state.ScratchFile, state.CompressOptions(Ref)
// and state.EditVideoStream; throws pictoreel::Error with the message of the step that failed.
void WriteVideoStream(const CompositionRun &run, ComposeHost &host, ComposeState &state);

} // namespace compose
