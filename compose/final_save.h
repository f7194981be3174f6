#pragma once

#include "compose/avi_handles.h"
#include "compose/compose_host.h"

#include <QString>

namespace compose {

// Writes the output file from the editable streams (video, then sound when there is one),
// the video compressed with the chosen options and the sound copied as it is. An error raised
// while saving is shown with host.showMessage and the run goes on; a save that fails without
// raising one throws pictoreel::Error. A failed save leaves no output file.
void saveOutputFile(const QString &OutputFileName, int streamCount, ComposeState &state,
                    ComposeHost &host);

} // namespace compose
