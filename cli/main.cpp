#include "cli/codecs_command.h"
#include "cli/compose_command.h"
#include "cli/extract_command.h"
#include "cli/fx_command.h"
#include "cli/info_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char **argv)
{
    CLI::App cli {"pictoreel-cli: make AVI videos from pictures, apply picture effects and "
                  "extract frames, from a shell."};
    cli.set_version_flag("--version", "pictoreel-cli 3.0");
    cli.require_subcommand(1);
    addInfoCommand(cli);
    addCodecsCommand(cli);
    addComposeCommand(cli);
    addFxCommand(cli);
    addExtractCommand(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::RuntimeError &failed) {
        // A command that failed has already said why.
        return failed.get_exit_code();
    } catch (const CLI::ParseError &error) {
        if (error.get_exit_code() == 0)
            return cli.exit(error); // --help, --version
        // Bad arguments: the reason and the usage of the command given, exit 2.
        std::cerr << error.what() << "\n\n";
        const auto given = cli.get_subcommands();
        std::cerr << (given.empty() ? cli.help() : given.back()->help());
        return 2;
    }
    return 0;
}
