/*
 * Declares the motion and transition options and copies the given ones into the settings. Names
 * are checked while parsing, against the same compose tables that supply the help and error texts,
 * so a kind added there shows up here by itself. The later conversion from name to kind depends on
 * those checks having passed.
 */
#include "cli/compose_motion_options.h"

#include "compose/show.h"

namespace {

// Takes the list and the naming function as parameters, so that motions and transitions share one
// way of joining. The separator goes before each name but the first.
template <typename Kinds, typename NameOf> std::string namesOf(const Kinds &kinds, NameOf nameOf)
{
    std::string names;
    for (const auto kind : kinds)
        names += (names.empty() ? "" : ", ") + std::string(nameOf(kind));
    return names;
}

std::string motionNames()
{
    return namesOf(compose::readyMadeMotions(), compose::motionName);
}

std::string transitionNames()
{
    return namesOf(compose::transitionKinds(), compose::transitionName);
}

// A number within (0, most], or the reason it is not.
CLI::Validator positiveUpTo(double most)
{
    // A validator answers with an empty string to accept and with the reason to refuse. The limit
    // is captured by value, as the validator outlives this call.
    return CLI::Validator(
        [most](std::string &text) -> std::string {
            // std::stod throws on text that is no number and on one out of range, and both end in
            // the same message below. It also stops quietly at the first character it cannot use:
            // for "1.5x" it reads 3 of 4 characters, which the comparison with the text's size
            // refuses. NaN fails the test against 0.
            try {
                std::size_t used = 0;
                const double value = std::stod(text, &used);
                if (used == text.size() && value > 0 && value <= most)
                    return {};
            } catch (const std::exception &) { }
            return text + " is not a number above 0 and up to " + CLI::detail::to_string(most);
        },
        "(0, " + CLI::detail::to_string(most) + "]");
}

} // namespace

void addMotionOptions(CLI::App &command, MotionOptions &options)
{
    command
        .add_option("--motion", options.motion,
                    "How every picture moves: " + motionNames()
                        + ". Zooms go between the largest part of the picture of the frame's "
                          "shape and a part 1/(1 + strength) of it; pan-left moves the picture "
                          "left; auto pans portraits upright and panoramas sideways and zooms "
                          "the others; random picks one for each picture")
        ->check(CLI::Validator(
            [](std::string &name) -> std::string {
                // Rectangles is a motion kind that compose can name, yet it is refused here like
                // an unknown name, so this option never sets it.
                const auto kind = compose::motionNamed(name);
                if (kind && *kind != compose::MotionKind::Rectangles)
                    return {};
                return "unknown motion " + name + " (" + motionNames() + ")";
            },
            "NAME"));
    command
        .add_option("--motion-strength", options.strength,
                    "How far the motion zooms or pans: the view's size changes by this fraction "
                    "(default 0.2)")
        ->check(positiveUpTo(10));
    command
        .add_option("--transition", options.transition,
                    "How every picture passes to the next: " + transitionNames()
                        + ". A transition overlaps the last frames of a picture with the first "
                          "of the next, so the video is shorter by its length each time")
        ->check(CLI::Validator(
            [](std::string &name) -> std::string {
                if (compose::transitionNamed(name))
                    return {};
                return "unknown transition " + name + " (" + transitionNames() + ")";
            },
            "NAME"));
    command
        .add_option("--transition-seconds", options.transitionSeconds,
                    "How long each transition lasts (default 1)")
        ->check(positiveUpTo(3600));
}

// Each field is optional, so that an option left out can be told from one given with the default
// value, and settings made earlier survive.
void applyMotionOptions(const MotionOptions &options, compose::ProprietesAvi &settings)
{
    // Dereferenced without a test because the option's validator has refused every name that
    // motionNamed does not know; the transition below relies on its own validator likewise.
    if (options.motion)
        settings.Motion = *compose::motionNamed(*options.motion);
    if (options.strength)
        settings.MotionStrength = *options.strength;
    if (options.transition)
        settings.Transition = *compose::transitionNamed(*options.transition);
    if (options.transitionSeconds)
        settings.TransitionSeconds = *options.transitionSeconds;
}
