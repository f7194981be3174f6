/*
 * Exports one entry point with an unmangled name, so that a dlsym lookup finds it, and adds the
 * subcommands to the caller's parser.
 */
#include "cli/avi_commands.h"

#include "cli/codecs_command.h"
#include "cli/compose_command.h"
#include "cli/extract_command.h"
#include "cli/info_command.h"

extern "C" __attribute__((visibility("default"))) void pictoreelAddEveryCommand(CLI::App &cli,
                                                                                AddFxCommand addFx)
{
    addInfoCommand(cli);
    addCodecsCommand(cli);
    addComposeCommand(cli);
    addFx(cli);
    addExtractCommand(cli);
}
