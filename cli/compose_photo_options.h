#pragma once

#include "compose/avi_settings.h"

#include <string>

namespace CLI {
class App;
}

// The options of `compose` for photo sequences.
struct PhotoOptions
{
    std::string deflicker; // the strength given; "true" when --deflicker comes alone
};

void addPhotoOptions(CLI::App &command, PhotoOptions &options);
// Throws CLI::ValidationError (exit 2) for a strength that is not a number from 0 to 1.
void applyPhotoOptions(const PhotoOptions &options, compose::ProprietesAvi &settings);
