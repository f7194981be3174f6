#pragma once

#include "vfw/avifile.h"

#include <string>

namespace vfw {

// What the program was doing when an AVI call failed: each has its own wording for the
// same result code.
enum class FailedStep {
    OpenSound, // the WAV file of the sound track
    Save, // the final save, as the reason after "Unable to save the AVI file <name>: "
    OpenForReading, // a file opened to be described
};

// The message for a failed call's result, in words: a code the step has no words for gets
// the step's own fallback, never the code itself. What the library beneath said about the
// failure (takeFailureDetail) follows.
std::string resultText(HRESULT result, FailedStep step);

} // namespace vfw
