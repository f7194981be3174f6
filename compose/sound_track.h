#pragma once

#include "compose/avi_handles.h"

#include <QString>

namespace compose {

// An editable copy of the sound file's first stream, whatever it holds. The sound file and
// its stream are released before returning; the copy keeps the data reachable on its own.
// Throws pictoreel::Error with the message of the step that failed.
StreamHandle OpenSoundTrack(const QString &WaveFileName);

} // namespace compose
