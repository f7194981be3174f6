#pragma once

#include <CLI/CLI.hpp>

// pictoreel-cli extract IN.avi --from F --to E --format gif|jpg|bmp OUTBASE: frames F to E - 1
// written as OUTBASE_1.ext, OUTBASE_2.ext, ...
void addExtractCommand(CLI::App &cli);
