#pragma once

#include <QString>

// The rules by which a range of frames is chosen for extraction, shared by the extractor
// dialog and the command line.

inline constexpr const char *frameRangeMessage
    = "Last frame must be higher than the first frame and must not be higher that the last "
      "video frame.";

// A decimal 32-bit integer, optionally signed and led by blanks; anything else throws
// pictoreel::Error("'<text>' is not a valid integer value").
int parseFrameNumber(const QString &text);

// Frames first .. end - 1 of a video of frameCount frames. A negative first frame names no
// frame and is refused with the rest.
bool isValidFrameRange(int first, int end, int frameCount);
