#include "cli/compose_photo_options.h"

#include <CLI/CLI.hpp>
#include <QString>

void addPhotoOptions(CLI::App &command, PhotoOptions &options)
{
    // A flag, so that a bare --deflicker never takes the picture after it as its strength.
    command
        .add_flag("--deflicker", options.deflicker,
                  "Even out exposure steps between photos: each frame's brightness brought "
                  "to the moving average of its neighbours', so that a timelapse stops "
                  "flickering while a sunset stays; --deflicker=STRENGTH from 0 (none) to 1 "
                  "(in full, the default)")
        ->option_text("[=STRENGTH]");
}

void applyPhotoOptions(const PhotoOptions &options, compose::ProprietesAvi &settings)
{
    if (options.deflicker.empty())
        return;
    // A bare flag comes as "true".
    bool isNumber = options.deflicker == "true";
    const double strength
        = isNumber ? 1.0 : QString::fromStdString(options.deflicker).toDouble(&isNumber);
    if (!isNumber || !(strength >= 0 && strength <= 1))
        throw CLI::ValidationError(
            "--deflicker", "the strength must be a number from 0 to 1, not " + options.deflicker);
    settings.Deflicker = strength;
}
