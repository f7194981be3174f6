#pragma once

#include "compose/avi_settings.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

// The compose command's motion and transition options, for every picture.
struct MotionOptions
{
    std::optional<std::string> motion;
    std::optional<double> strength;
    std::optional<std::string> transition;
    std::optional<double> transitionSeconds;
};

void addMotionOptions(CLI::App &command, MotionOptions &options);

// Sets the options that were given; the others keep what the settings hold.
void applyMotionOptions(const MotionOptions &options, compose::ProprietesAvi &settings);
