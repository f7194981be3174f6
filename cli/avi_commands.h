#pragma once

namespace CLI {
class App;
}

// The commands that read or write AVI files link the video libraries, whose loading costs a
// short run more than its work. They live in a module that main loads only when one of them
// may run; "fx" alone starts without it.
using AddFxCommand = void (*)(CLI::App &);
using AddEveryCommand = void (*)(CLI::App &, AddFxCommand);

// The module's entry: adds every command in the order of the help, "fx" through the given
// function, which lives in the program.
extern "C" void pictoreelAddEveryCommand(CLI::App &cli, AddFxCommand addFx);

// Loads the module from beside the program, else from the installed library folder.
// Throws pictoreel::Error when it cannot.
AddEveryCommand loadAviCommands();
