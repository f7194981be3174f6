/*
 * Declares the container and sound options, then checks them and carries them into the settings
 * and the run. The container is settled first, because the codec checks, the frame size rounding
 * and the run's media choice all depend on it. AVI takes a short way through these steps: it
 * refuses the options meant for the others and keeps its frame size. The sound list applies to
 * every container.
 */
#include "cli/compose_media_options.h"

#include "media/containers.h"

namespace {

// Joins the ids with a comma and a space for the error messages; the separator is left out while
// the text is still empty, so none leads the list.
std::string idsOf(const auto &codecs)
{
    std::string ids;
    for (const auto *codec : codecs)
        ids += (ids.empty() ? "" : ", ") + std::string(codec->id);
    return ids;
}

} // namespace

void addMediaOptions(CLI::App &command, MediaOptions &options)
{
    command
        .add_option("--container", options.container,
                    "avi, mp4, mov, mkv or webm (default: from the output's extension; AVI for "
                    "any other)")
        ->check(CLI::IsMember({"avi", "mp4", "mov", "mkv", "webm"}));
    // Without allow_extra_args(false) a vector option would go on taking values, and the pictures
    // that follow the sound file would be read as sounds.
    command
        .add_option("--sound", options.sounds,
                    "A sound file of any kind (MP3, AAC/M4A, FLAC, Ogg, Opus, WAV, a video's "
                    "sound); repeat it to play several one after another, after --wave")
        ->allow_extra_args(false);
    command.add_option("--crf", options.crf,
                       "Constant rate factor of H.264, H.265, VP9, VP8 and AV1 (lower is better; "
                       "default 20 for H.264/H.265, 31 for VP9, 35 for AV1)");
    command.add_option("--preset", options.preset,
                       "Encoder speed preset: ultrafast ... veryslow for H.264/H.265, 0-13 for "
                       "AV1, cpu-used 0-8 for VP9/VP8");
    command
        .add_option("--audio-codec", options.audioCodec,
                    "Sound codec beyond AVI: aac (MP4/MOV/MKV default), opus (WebM default), "
                    "flac or pcm (MKV/MOV)")
        ->check(CLI::IsMember({"aac", "opus", "flac", "pcm"}));
    command
        .add_option("--audio-bitrate", options.audioBitRate,
                    "Sound bit rate in kilobits per second (default 192 for AAC, 128 for Opus)")
        ->check(CLI::Range(6, 512));
    command
        .add_option("--sound-end", options.soundEnd,
                    "keep (the whole sound, the AVI default), cut (at the video's end, the "
                    "default of the others) or loop (repeated until the video's end)")
        ->check(CLI::IsMember({"keep", "cut", "loop"}));
    command.add_option("--fade-in", options.fadeIn, "Fade the sound in over S seconds")
        ->check(CLI::NonNegativeNumber);
    command
        .add_option("--fade-out", options.fadeOut,
                    "Fade the sound out over S seconds, ending on its last sample")
        ->check(CLI::NonNegativeNumber);
    command
        .add_option("--encoder-memory", options.encoderMemory,
                    "normal (the default) or low: H.264 holds fewer frames at once, for about "
                    "half its memory at 1080p and above, and slower")
        ->check(CLI::IsMember({"normal", "low"}));
}

// An explicit --container wins over the file name, so out.mp4 with --container mkv gives MKV. The
// dereference relies on the IsMember check of the option.
media::Container containerOf(const MediaOptions &options, const std::string &output)
{
    if (options.container)
        return *media::containerNamed(*options.container);
    return media::containerForFileName(output);
}

void checkMediaOptions(const MediaOptions &options, media::Container container,
                       const std::optional<std::string> &codec)
{
    const std::string name(media::containerName(container));
    // An AVI file returns before any codec lookup, as its compressors are not in the media tables;
    // checkCodec looks those up.
    if (container == media::Container::Avi) {
        if (options.crf || !options.preset.empty() || !options.audioCodec.empty()
            || options.audioBitRate)
            throw CLI::ValidationError("--crf/--preset/--audio-codec/--audio-bitrate",
                                       "apply to MP4, MOV, MKV and WebM, not to AVI");
        return;
    }
    // The message tells a codec that exists but does not fit this container from an id that is not
    // known at all.
    if (codec) {
        const media::VideoCodec *found = media::findVideoCodec(container, *codec);
        if (!found) {
            const std::string takes = idsOf(media::videoCodecsFor(container));
            throw CLI::ValidationError(
                "--codec",
                media::isKnownVideoCodec(*codec)
                    ? "a " + name + " file cannot hold " + *codec + "; it takes " + takes
                    : "unknown codec " + *codec + "; a " + name + " file takes " + takes);
        }
        // A negative defaultCrf marks a codec without a CRF, so this test comes before the range
        // test, where maxCrf would have no meaning.
        if (options.crf && found->defaultCrf < 0)
            throw CLI::ValidationError("--crf",
                                       std::string(found->name) + " has no CRF; use --quality");
        if (options.crf && (*options.crf < 0 || *options.crf > found->maxCrf))
            throw CLI::ValidationError(
                "--crf", std::string(found->name) + " takes 0 to " + std::to_string(found->maxCrf));
    }
    if (!options.audioCodec.empty() && !media::findAudioCodec(container, options.audioCodec))
        throw CLI::ValidationError("--audio-codec",
                                   "a " + name + " file cannot hold " + options.audioCodec
                                       + "; it takes " + idsOf(media::audioCodecsFor(container)));
}

// Changes width and height in place, and only for a lossy codec outside AVI with at least one odd
// side. The text it returns carries the size from before the change.
std::optional<std::string> fitPictureSize(media::Container container,
                                          const std::optional<std::string> &codec,
                                          std::int32_t &width, std::int32_t &height)
{
    if (container == media::Container::Avi)
        return std::nullopt;
    const std::vector<const media::VideoCodec *> held = media::videoCodecsFor(container);
    // Without --codec the container's first codec decides, as that is its default. A null result,
    // from an empty list or an unknown id, leaves the size alone.
    const media::VideoCodec *chosen = codec ? media::findVideoCodec(container, *codec)
        : held.empty()                      ? nullptr
                                            : held.front();
    if (!chosen || chosen->lossless || (width % 2 == 0 && height % 2 == 0))
        return std::nullopt;
    const std::string before = std::to_string(width) + " x " + std::to_string(height);
    // Integer division drops the odd pixel, and the lower bound keeps a side of 1 from becoming 0:
    // 641 x 1 becomes 640 x 2.
    width = std::max(2, width / 2 * 2);
    height = std::max(2, height / 2 * 2);
    return "the frame size " + before + " of the last picture is rounded to "
        + std::to_string(width) + " x " + std::to_string(height) + ", which " + chosen->name
        + " takes";
}

void applySoundOptions(const MediaOptions &options, const std::string &wave,
                       compose::ProprietesAvi &settings)
{
    // Works on a copy so that --wave can go in front of the given sounds. The first file then goes
    // to WaveFile and the rest to SoundFiles: wave a with sounds b and c gives a, then b and c;
    // without a wave, b is the WaveFile and c the rest.
    std::vector<std::string> files = options.sounds;
    if (!wave.empty())
        files.insert(files.begin(), wave);
    settings.WaveFile = files.empty() ? QString() : QString::fromStdString(files.front());
    // Clears the old list first, as the loop below only appends.
    settings.SoundFiles.clear();
    for (std::size_t i = 1; i < files.size(); ++i)
        settings.SoundFiles << QString::fromStdString(files[i]);
    // When --sound-end is absent the value already in the settings stays, so a default that
    // depends on the container has to be set there. The fades below are overwritten in any case,
    // with 0 when not given.
    if (options.soundEnd)
        settings.SoundEnd = *options.soundEnd == "loop" ? media::SoundEnd::Loop
            : *options.soundEnd == "cut"                ? media::SoundEnd::Cut
                                                        : media::SoundEnd::Keep;
    settings.FadeInSeconds = options.fadeIn;
    settings.FadeOutSeconds = options.fadeOut;
}

void applyMediaOptions(const MediaOptions &options, media::Container container,
                       const std::optional<std::string> &codec, std::optional<int> quality,
                       std::optional<int> keyFrames, compose::CompositionRun &run)
{
    compose::MediaChoice &choice = run.media;
    choice.container = container;
    // Stands before the AVI return, so low memory is recorded for that container too. An absent
    // option compares unequal to "low" and leaves the run's value as it is.
    if (options.encoderMemory == "low")
        choice.encoderMemory = media::EncoderMemory::Low;
    if (container == media::Container::Avi)
        return;
    // Options that were not given are passed on as an empty string, an empty optional or 0, except
    // quality, which becomes 75.
    choice.videoCodec = codec.value_or("");
    choice.crf = options.crf;
    choice.preset = options.preset;
    choice.keyFrameEvery = keyFrames.value_or(0);
    choice.quality = quality.value_or(75);
    choice.audioCodec = options.audioCodec;
    // The option counts kilobits and the run counts bits: 192 becomes 192000, and an absent rate
    // becomes 0.
    choice.audioBitRate = options.audioBitRate.value_or(0) * 1000;
}
