/*
 * Turns a JSON show file into the same inputs the command line gives. First applyRecipe reads the
 * file, pushes its values through the CLI options left out, and writes its pictures as picture
 * arguments when none were typed. Once the run exists and its settings are final, applyRecipeShows
 * lays motion, transition and caption over the run's entries. RecipeOptions carries the state
 * between the two steps: the show as read and ordered, and whether its picture list is the run's.
 */
#include "cli/compose_recipe.h"

#include <QString>

namespace {

// Sets an option that the command line did not give, as if it had been given.
void fillIn(CLI::App &command, const std::string &name, const std::vector<std::string> &values)
{
    // Throws when the command has no option of this name, so each name used below must be
    // registered before applyRecipe runs.
    CLI::Option *option = command.get_option(name);
    if (option->count() > 0)
        return;
    for (const std::string &value : values)
        option->add_result(value);
    // add_result only stores the text; this converts and checks it as for a typed value and writes
    // the variable bound to the option.
    option->run_callback();
}

void fillIn(CLI::App &command, const std::string &name, const std::string &value)
{
    fillIn(command, name, std::vector {value});
}

std::string pictureArgument(const compose::FilePicture &picture)
{
    std::string argument = picture.path.toStdString();
    if (picture.frames)
        argument += ":" + std::to_string(*picture.frames);
    else if (picture.seconds)
        argument += "@" + QString::number(*picture.seconds, 'f', 6).toStdString();
    return argument;
}

compose::PictureTransition transitionOf(const compose::FileTransition &transition,
                                        const compose::ProprietesAvi &settings)
{
    if (transition.kind == compose::TransitionKind::Cut)
        return {};
    // A count in frames is taken as it is; otherwise the seconds, or the settings' own when the
    // file gives none, are converted at the settings' rate, which must therefore be final by now.
    const std::int32_t frames = transition.frames
        ? *transition.frames
        : compose::transitionFrames(transition.seconds.value_or(settings.TransitionSeconds),
                                    settings.FramesPerSecond);
    return {transition.kind, frames};
}

} // namespace

void addRecipeOption(CLI::App &command, RecipeOptions &recipe)
{
    command.add_option("--recipe", recipe.file,
                       "A show file (JSON) giving the pictures, their motion and transitions and "
                       "the video's settings; options given beside it win over its values, and "
                       "pictures given beside it replace its list (see the README)");
}

void applyRecipe(CLI::App &command, RecipeOptions &recipe, std::vector<std::string> &pictures)
{
    if (recipe.file.empty())
        return;
    recipe.show = compose::readShowFile(QString::fromStdString(recipe.file));
    // A reference, not a copy: the sort and the picture order changed in recipe.show further down
    // are seen through it.
    const compose::ShowFile &show = recipe.show;
    if (show.fps)
        fillIn(command, "--fps", std::to_string(*show.fps));
    if (show.size)
        fillIn(command, "--size",
               std::to_string(show.size->width()) + "x" + std::to_string(show.size->height()));
    // --no-stretch also settles the fit, so the file's fit gives way to it as it does to --fit.
    if (show.fit && command.get_option("--no-stretch")->count() == 0)
        fillIn(command, "--fit", show.fit->toStdString());
    if (show.bits)
        fillIn(command, "--bits", std::to_string(*show.bits));
    if (show.codec)
        fillIn(command, "--codec", show.codec->toStdString());
    if (show.quality)
        fillIn(command, "--quality", std::to_string(*show.quality));
    if (show.keyframes)
        fillIn(command, "--keyframes", std::to_string(*show.keyframes));
    if (show.crf)
        fillIn(command, "--crf", std::to_string(*show.crf));
    if (show.preset)
        fillIn(command, "--preset", show.preset->toStdString());
    if (show.container)
        fillIn(command, "--container", show.container->toStdString());
    if (show.sound && !show.sound->isEmpty()) {
        std::vector<std::string> files;
        for (const QString &file : *show.sound)
            files.push_back(file.toStdString());
        fillIn(command, "--sound", files);
    }
    if (show.deflicker)
        fillIn(command, "--deflicker", QString::number(*show.deflicker).toStdString());
    // --sort beside the file wins over its sort, for its pictures as for pictures given.
    const CLI::Option *sort = command.get_option("--sort");
    if (sort->count() > 0)
        recipe.show.sort = QString::fromStdString(sort->as<std::string>());
    else if (show.sort)
        fillIn(command, "--sort", show.sort->toStdString());
    if (!pictures.empty() || show.pictures.empty())
        return;
    // Each picture's own motion and caption go with it to its place in the order.
    compose::orderShowPictures(recipe.show);
    // applyRecipeShows pairs show.pictures[i] with file i of the run, so the arguments are made
    // only after the list is ordered.
    recipe.givesPictures = true;
    for (const compose::FilePicture &picture : show.pictures)
        pictures.push_back(pictureArgument(picture));
}

void applyRecipeShows(const RecipeOptions &recipe, const MotionOptions &given,
                      const PictureFiles &files, const compose::ProprietesAvi &settings,
                      compose::CompositionRun &run)
{
    if (recipe.file.empty())
        return;
    const compose::ShowFile &show = recipe.show;
    // What every picture does unless it says otherwise; the command line wins over the file.
    const compose::PictureShow fromSettings = compose::settingsShow(settings);
    compose::PictureMotion motion = fromSettings.motion;
    if (show.motion && !given.motion) {
        motion = *show.motion;
        // A strength given without a motion keeps the kind of motion the show sets and replaces
        // its strength.
        if (given.strength)
            motion.strength = *given.strength;
    }
    compose::PictureTransition transition = fromSettings.transition;
    if (show.transition && !given.transition)
        transition = transitionOf(*show.transition, settings);

    // One element for each entry, not each file, and set before the return below so that pictures
    // typed on the command line get the show's general motion and transition too.
    run.Show.assign(std::size_t(files.pictureCount()), {motion, transition, {}});
    if (!recipe.givesPictures)
        return;
    // Counts entries while i counts files: files of 1, 3 and 1 entries fill places 0, 1 to 3, and
    // 4, so all frames of a GIF share its motion and caption.
    std::size_t entry = 0;
    for (std::size_t i = 0; i < show.pictures.size(); ++i) {
        const compose::FilePicture &picture = show.pictures[i];
        compose::PictureShow own {motion, transition, {}};
        if (picture.motion && !given.motion)
            own.motion = *picture.motion;
        if (picture.transition && !given.transition)
            own.transition = transitionOf(*picture.transition, settings);
        if (picture.caption)
            own.caption = *picture.caption;
        for (int frame = 0; frame < files.entriesOfFile(i); ++frame)
            run.Show[entry++] = own;
    }
}
