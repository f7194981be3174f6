#pragma once

#include <CLI/CLI.hpp>

// pictoreel-cli info [--json] FILE: the streams of an AVI or WAV file.
void addInfoCommand(CLI::App &cli);
