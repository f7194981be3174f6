#pragma once

namespace CLI {
class App;
}

// `pictoreel-cli compose`: a video from pictures, as "Create AVI" makes it.
void addComposeCommand(CLI::App &cli);
