#pragma once

#include "cli/compose_options.h"

// Makes the video the options ask for, as "Create AVI" makes it, reporting to the terminal;
// prints the summary unless --quiet. Throws pictoreel::Error or CLI errors, and
// compose::RunCancelled when Ctrl+C or SIGTERM stopped it.
void composeVideo(const ComposeOptions &options);
