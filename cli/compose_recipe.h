#pragma once

#include "cli/compose_motion_options.h"
#include "cli/picture_files.h"
#include "compose/composition.h"
#include "compose/show_file.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

// The compose command's --recipe: a show file whose values stand in for the options not given
// on the command line, and whose pictures are the show's unless pictures are given too.
struct RecipeOptions
{
    std::string file;
    compose::ShowFile show;
    bool givesPictures = false; // the show's pictures are the run's
};

void addRecipeOption(CLI::App &command, RecipeOptions &recipe);

// Reads the show file, when there is one, and fills in the options it sets that the command
// line left out; `pictures` gets its pictures when it is empty. Throws pictoreel::Error naming
// the file and the key at fault.
void applyRecipe(CLI::App &command, RecipeOptions &recipe, std::vector<std::string> &pictures);

// Gives each picture of the run the motion and transition the show file sets for it, or for
// all pictures; the motion options given on the command line win over both.
void applyRecipeShows(const RecipeOptions &recipe, const MotionOptions &given,
                      const PictureFiles &files, const compose::ProprietesAvi &settings,
                      compose::CompositionRun &run);
