#include "cli/codecs_command.h"
#include "cli/extract_command.h"
#include "cli/info_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char **argv)
{
    CLI::App cli {"pictoreel-cli: make AVI videos from pictures, apply picture effects and "
                  "extract frames, from a shell."};
    cli.set_version_flag("--version", "pictoreel-cli 3.0");
    cli.require_subcommand(0, 1);
    addInfoCommand(cli);
    addCodecsCommand(cli);
    addExtractCommand(cli);
    CLI11_PARSE(cli, argc, argv);
    if (cli.get_subcommands().empty()) {
        std::cout << cli.help();
    }
    return 0;
}
