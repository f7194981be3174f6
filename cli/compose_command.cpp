/*
 * Adds the compose subcommand and runs it once its arguments are parsed. The options live in a
 * shared object that the parser fills, the recipe completes and composeVideo reads. A cancelled
 * run is turned into its ending here, while other exceptions pass through to the caller.
 */
#include "cli/compose_command.h"

#include "cli/compose_run.h"
#include "cli/terminal_host.h"
#include "compose/composition.h"

#include <CLI/CLI.hpp>
#include <memory>

void addComposeCommand(CLI::App &cli)
{
    // The options are bound by reference, so the callback's shared copy keeps them alive until the
    // run.
    auto options = std::make_shared<ComposeOptions>();
    CLI::App *command = cli.add_subcommand("compose",
                                           "Make a video (AVI, MP4, MOV, MKV, WebM or animated "
                                           "GIF) from pictures, each shown COUNT frames "
                                           "(default 1).");
    CLI::Option *codec = addComposeOptions(*command, *options);
    command->footer(
        "Pictures are read one at a time, when their turn comes; a picture file that changes or "
        "goes away before then stops the run. The video is written as .NAME.partial-PID beside "
        "the output and renamed at the end. Ctrl+C or SIGTERM stops the run between frames: "
        "nothing is written, and the exit code is 130 or 143. A run killed outright leaves only "
        "that .partial file behind, which may be deleted.");
    command->callback([options, command, codec] {
        // Comes before the two checks below, since the recipe can add pictures and give the codec.
        applyRecipe(*command, options->recipe, options->pictures);
        options->codecGiven = codec->count() > 0; // from the command line or the show file
        // Checked here and not by the parser, because the pictures may come from the recipe alone.
        if (options->pictures.empty())
            throw CLI::RequiredError("PICTURE[:COUNT|@SECONDS]");
        // Failures go on to main's one error form; a cancelled run ends as the signal asked.
        try {
            composeVideo(*options);
        } catch (const compose::RunCancelled &cancelled) {
            endCancelledRun(QString::fromUtf8(cancelled.what()));
        }
    });
}
