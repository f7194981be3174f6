#include "cli/avi_commands.h"
#include "cli/fx_command.h"
#include "imaging/error.h"
#include "imaging/error_text.h"

#include <CLI/CLI.hpp>

#include <cstring>
#include <iostream>
#include <new>

namespace {

// Every failure of a command is said in one form: "pictoreel-cli: " and the message as the
// window's error box words it.
int reportFailure(const QString &message)
{
    std::cerr << "pictoreel-cli: " << pictoreel::errorBoxText(message).toStdString() << '\n';
    return 1;
}

// The command given: the first argument that is not an option.
const char *commandName(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            return argv[i];
    return "";
}

// --version answers before any command is looked at, so it needs none of them loaded.
bool asksForVersion(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    CLI::App cli {"pictoreel-cli: make AVI videos from pictures, apply picture effects and "
                  "extract frames, from a shell."};
    cli.set_version_flag("--version", "pictoreel-cli 3.0");
    cli.require_subcommand(1);
    try {
        const char *command = commandName(argc, argv);
        if (std::strcmp(command, "fx") == 0)
            addFxCommand(cli);
        else if (*command != '\0' || !asksForVersion(argc, argv))
            loadAviCommands()(cli, &addFxCommand);
        cli.parse(argc, argv);
    } catch (const pictoreel::Error &failure) {
        return reportFailure(QString::fromUtf8(failure.what()));
    } catch (const std::bad_alloc &) {
        return reportFailure(QStringLiteral("Out of memory"));
    } catch (const CLI::RuntimeError &failed) {
        // A command that failed has already said why.
        return failed.get_exit_code();
    } catch (const CLI::ParseError &error) {
        if (error.get_exit_code() == 0)
            return cli.exit(error); // --help, --version
        // Bad arguments: the reason and where the usage is, exit 2.
        std::string command = "pictoreel-cli";
        for (const CLI::App *given : cli.get_subcommands())
            command += " " + given->get_name();
        std::cerr << "pictoreel-cli: " << error.what() << '\n'
                  << "Run '" << command << " --help' for the options.\n";
        return 2;
    }
    return 0;
}
