#pragma once

#include "compose/composition.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

// The compose options for containers beyond AVI and for the sound list.
struct MediaOptions
{
    std::optional<std::string> container;
    std::vector<std::string> sounds;
    std::optional<int> crf;
    std::string preset;
    std::string audioCodec;
    std::optional<int> audioBitRate; // kilobits per second
    std::optional<std::string> soundEnd;
    double fadeIn = 0;
    double fadeOut = 0;
    std::optional<std::string> encoderMemory;
};

void addMediaOptions(CLI::App &command, MediaOptions &options);

// --container, or the one the output's extension names (AVI for any other).
media::Container containerOf(const MediaOptions &options, const std::string &output);

// Refuses, as a usage error, a codec or setting that the container cannot take; `codec` is
// --codec when given.
void checkMediaOptions(const MediaOptions &options, media::Container container,
                       const std::optional<std::string> &codec);

// The sound list and its fitting into the settings: --wave first, then every --sound.
void applySoundOptions(const MediaOptions &options, const std::string &wave,
                       compose::ProprietesAvi &settings);

// A frame size taken from a picture, rounded down to the even sizes that the lossy codecs
// take; what was done, for the summary, or nothing when the size stays.
std::optional<std::string> fitPictureSize(media::Container container,
                                          const std::optional<std::string> &codec,
                                          std::int32_t &width, std::int32_t &height);

// The container's codecs and their settings into the run.
void applyMediaOptions(const MediaOptions &options, media::Container container,
                       const std::optional<std::string> &codec, std::optional<int> quality,
                       std::optional<int> keyFrames, compose::CompositionRun &run);
