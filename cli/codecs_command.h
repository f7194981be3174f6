#pragma once

#include <CLI/CLI.hpp>

// pictoreel-cli codecs: the compressors that saving offers.
void addCodecsCommand(CLI::App &cli);
