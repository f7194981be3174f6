#pragma once

namespace CLI {
class App;
}

// `pictoreel-cli fx`: one picture effect applied to one picture, as the effects dialog
// renders it.
void addFxCommand(CLI::App &cli);
