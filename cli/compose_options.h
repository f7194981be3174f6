#pragma once

#include "cli/compose_media_options.h"
#include "cli/compose_motion_options.h"
#include "cli/compose_photo_options.h"
#include "cli/compose_recipe.h"
#include "compose/avi_settings.h"
#include "vfw/codecs.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What `compose` was asked on the command line (and in a show file).
struct ComposeOptions
{
    int framesPerSecond = 24;
    std::string size;
    int pixelBits = 24;
    bool noStretch = false;
    std::optional<std::string> fit; // stretch (default), topleft, pad, pad-blur or crop
    std::optional<int> repeat;
    std::string waveFile;
    std::string codec = "raw";
    std::optional<int> quality;
    std::optional<int> keyFrames;
    std::optional<int> dataRate;
    bool gifTiming = false;
    bool matchSound = false;
    std::string sort = "given";
    bool quiet = false;
    MotionOptions motion;
    RecipeOptions recipe;
    std::string output;
    std::vector<std::string> pictures;
    MediaOptions media;
    bool codecGiven = false;
    PhotoOptions photo;
};

// Every option of `compose`; gives --codec, whose count tells whether it was given.
CLI::Option *addComposeOptions(CLI::App &command, ComposeOptions &options);

// --fit (and --no-stretch, which means topleft) -> how pictures are placed in the frame.
void applyFit(const ComposeOptions &options, compose::ProprietesAvi &settings);

// The sound list, the depth, the repetition, the timing and the motion into the settings,
// once the frame rate and size are set there.
void applyRunOptions(const ComposeOptions &options, compose::ProprietesAvi &settings);

// "WxH" -> width and height.
std::pair<std::int32_t, std::int32_t> parseFrameSize(const std::string &size);

// Refuses a --codec that no compressor of an AVI file has.
void checkCodec(const std::string &codec);

// Refuses a frame that the compressor (in an AVI file) or memory cannot take before any work
// is done.
void checkFrameSize(const ComposeOptions &options, bool avi, std::int32_t width,
                    std::int32_t height);

// The stream scale that seconds and GIF delays are counted in.
std::uint32_t scaleOf(const ComposeOptions &options);

// Answers the compression choice from the command line instead of a dialog.
class OptionsCompression : public vfw::CompressionProvider
{
public:
    explicit OptionsCompression(const ComposeOptions &options)
        : options(options)
    { }

    bool chooseOptions(vfw::PAVISTREAM, unsigned, vfw::AVICOMPRESSOPTIONS &chosen) override;

private:
    const ComposeOptions &options;
};
