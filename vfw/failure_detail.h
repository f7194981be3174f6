#pragma once

#include <string>

namespace vfw {

// What the library beneath said about the last failed call on this thread (FFmpeg's words
// and what it was asked to do), kept beside the call's result code as the system keeps its
// last error. resultText adds it to the message for the code and forgets it.
void noteFailureDetail(std::string detail);
std::string takeFailureDetail();

} // namespace vfw
