#include "cli/compose_command.h"

#include "cli/run_application.h"
#include "cli/compose_media_options.h"
#include "cli/compose_motion_options.h"
#include "cli/compose_photo_options.h"
#include "cli/compose_recipe.h"
#include "cli/picture_arguments.h"
#include "cli/picture_files.h"
#include "cli/progress_bar.h"
#include "compose/composition.h"
#include "compose/run_counts.h"
#include "compose/show_pipeline.h"
#include "compose/stream_timing.h"
#include "compose/timing.h"
#include "imaging/capture_time.h"
#include "imaging/error.h"
#include "imaging/error_text.h"
#include "imaging/natural_order.h"
#include "imaging/picture_reader.h"
#include "vfw/avifile.h"
#include "vfw/codecs.h"
#include "vfw/dib.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <iostream>
#include <limits>
#include <malloc.h>
#include <memory>
#include <optional>

namespace {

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

// --fit (and --no-stretch, which means topleft) -> how pictures are placed in the frame.
void applyFit(const ComposeOptions &options, compose::ProprietesAvi &settings)
{
    if (options.noStretch && options.fit && *options.fit != "topleft")
        throw CLI::ValidationError("--no-stretch",
                                   "places pictures at the top-left; it cannot go with --fit "
                                       + *options.fit);
    const std::string fit = options.noStretch ? "topleft" : options.fit.value_or("stretch");
    settings.StretchToFrame = fit != "topleft";
    settings.Proportions = fit == "pad" ? compose::KeepProportions::Bars
        : fit == "pad-blur"             ? compose::KeepProportions::BlurredBars
        : fit == "crop"                 ? compose::KeepProportions::Crop
                                        : compose::KeepProportions::No;
}

// "WxH" -> width and height.
std::pair<std::int32_t, std::int32_t> parseFrameSize(const std::string &size)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,9})x([0-9]{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(size));
    if (!match.hasMatch())
        throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT, got " + size);
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

// Answers the compression choice from the command line instead of a dialog.
class OptionsCompression : public vfw::CompressionProvider
{
public:
    explicit OptionsCompression(const ComposeOptions &options)
        : options(options)
    { }

    bool chooseOptions(vfw::PAVISTREAM, unsigned, vfw::AVICOMPRESSOPTIONS &chosen) override
    {
        if (options.codec == "none")
            return false;
        chosen.fccType = vfw::streamtypeVIDEO;
        chosen.fccHandler = vfw::findCompressor(options.codec)->fourcc;
        chosen.dwQuality
            = options.quality ? std::uint32_t(*options.quality) * 100 : vfw::ICQUALITY_DEFAULT;
        if (options.keyFrames) {
            chosen.dwKeyFrameEvery = std::uint32_t(*options.keyFrames);
            chosen.dwFlags |= vfw::AVICOMPRESSF_KEYFRAMES;
        }
        if (options.dataRate) {
            chosen.dwBytesPerSecond = std::uint32_t(*options.dataRate) * 1024;
            chosen.dwFlags |= vfw::AVICOMPRESSF_DATARATE;
        }
        chosen.dwFlags |= vfw::AVICOMPRESSF_VALID;
        return true;
    }

private:
    const ComposeOptions &options;
};

// Ctrl+C and SIGTERM during a run: the number of the signal that asked to stop, or 0.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void askToStop(int signal)
{
    stopSignal = signal;
}

// Catches Ctrl+C and SIGTERM for its lifetime, so that the run ends cleanly between frames.
class StopSignals
{
public:
    StopSignals()
    {
        stopSignal = 0;
        struct sigaction action = {};
        action.sa_handler = askToStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInterrupt);
        sigaction(SIGTERM, &action, &previousTerminate);
    }
    ~StopSignals()
    {
        sigaction(SIGINT, &previousInterrupt, nullptr);
        sigaction(SIGTERM, &previousTerminate, nullptr);
    }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

private:
    struct sigaction previousInterrupt = {};
    struct sigaction previousTerminate = {};
};

// The progress line on stderr, and cancelling by signal.
class TerminalHost : public compose::ComposeHost
{
public:
    explicit TerminalHost(bool showProgress)
        : showProgress(showProgress)
    { }

    // The command line names its output itself and never asks.
    std::optional<QString> chooseSaveFileName(const QString &, const QString &) override
    {
        return std::nullopt;
    }

    void setProgressMaximum(int value) override
    {
        if (showProgress)
            progress.emplace(value);
    }

    void setProgressPosition(int position) override
    {
        if (progress)
            progress->update(position);
    }

    void showMessage(const QString &text) override { std::cerr << text.toStdString() << '\n'; }

    bool cancelRequested() override { return stopSignal != 0; }

    void endProgress() { progress.reset(); }

private:
    bool showProgress;
    std::optional<ProgressBar> progress;
};

void checkCodec(const std::string &codec)
{
    if (codec != "none" && !vfw::findCompressor(codec))
        throw CLI::ValidationError("--codec",
                                   "unknown codec " + codec + " (see pictoreel-cli codecs)");
}

// Refuses a frame that the compressor (in an AVI file) or memory cannot take before any work
// is done.
void checkFrameSize(const ComposeOptions &options, bool avi, std::int32_t width,
                    std::int32_t height)
{
    if (std::optional<std::string> tooLarge = vfw::frameLimitProblem(width, height)) {
        (*tooLarge)[0] = 'A';
        throw pictoreel::Error(*tooLarge);
    }
    if (!avi || options.codec == "none")
        return;
    if (const auto problem = vfw::frameSizeProblem(*vfw::findCompressor(options.codec), width,
                                                   height, options.pixelBits))
        throw pictoreel::Error(*problem);
}

// The stream scale that seconds and GIF delays are counted in.
std::uint32_t scaleOf(const ComposeOptions &options)
{
    if (options.framesPerSecond < compose::minimumFramesPerSecond
        || options.framesPerSecond > compose::maximumFramesPerSecond)
        throw CLI::ValidationError("--fps",
                                   "must be 1 to 1999 with @SECONDS, --gif-timing or "
                                   "--match-sound");
    return compose::streamScale(options.framesPerSecond);
}

// An entry's count, or its time when it is timed in seconds or by its GIF delay.
struct EntryTiming
{
    std::int32_t count = 1;
    std::optional<std::int64_t> microseconds;
};

EntryTiming timingOf(const PictureArgument &argument, const imaging::NamedPicture &entry,
                     const ComposeOptions &options)
{
    if (options.repeat)
        return {*options.repeat, std::nullopt};
    if (argument.count)
        return {*argument.count, std::nullopt};
    if (argument.microseconds)
        return {1, *argument.microseconds};
    if (options.gifTiming && entry.animationFrame)
        return {1, compose::gifDelayMicroseconds(entry.delayMilliseconds)};
    return {};
}

// Oldest photo first by its EXIF capture time; those without one after, in natural order.
std::vector<PictureArgument> inCaptureOrder(const std::vector<PictureArgument> &arguments)
{
    std::vector<std::optional<imaging::CaptureTime>> times;
    QStringList names;
    for (const PictureArgument &argument : arguments) {
        times.push_back(imaging::pictureCaptureTime(argument.path));
        names.append(argument.path);
    }
    std::vector<PictureArgument> sorted;
    for (const std::size_t k : imaging::captureOrder(times, names))
        sorted.push_back(arguments[k]);
    return sorted;
}

void composeVideo(const ComposeOptions &options)
{
    if (options.framesPerSecond < 1)
        throw CLI::ValidationError("--fps must be at least 1");
    compose::ProprietesAvi settings;
    applyFit(options, settings);
    applyPhotoOptions(options.photo, settings);
    const media::Container container = containerOf(options.media, options.output);
    const bool avi = container == media::Container::Avi;
    const std::optional<std::string> mediaCodec
        = options.codecGiven ? std::optional(options.codec) : std::nullopt;
    checkMediaOptions(options.media, container, mediaCodec);
    if (avi)
        checkCodec(options.codec);
    std::optional<std::pair<std::int32_t, std::int32_t>> frameSize;
    if (!options.size.empty()) {
        frameSize = parseFrameSize(options.size);
        checkFrameSize(options, avi, frameSize->first, frameSize->second);
    }
    std::vector<PictureArgument> arguments;
    for (const std::string &argument : options.pictures)
        arguments.push_back(parsePictureArgument(argument));
    if (options.sort == "natural")
        std::stable_sort(arguments.begin(), arguments.end(), [](const auto &a, const auto &b) {
            return imaging::naturalLess(a.path, b.path);
        });
    else if (options.sort == "taken")
        arguments = inCaptureOrder(arguments);

    // Every frame needs a few buffers of megabytes; kept in the heap they are reused instead
    // of being mapped and faulted in afresh for every picture.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // One heap for every worker: a picture freed by one is reused by the next, instead of
    // each worker's own arena keeping the largest picture it ever held.
    mallopt(M_ARENA_MAX, 1);

    // Pictures are read at their turn; every GIF frame is its own entry, as "Add Images" makes.
    std::vector<QString> paths;
    for (const PictureArgument &argument : arguments)
        paths.push_back(argument.path);
    const PictureFiles pictures(paths);
    std::vector<std::int32_t> counts;
    std::vector<std::optional<std::int64_t>> times;
    std::vector<int> animationGroups; // the frames of one GIF timed by their delays
    auto addEntries = [&](std::size_t entries, const EntryTiming &timing, int group = -1) {
        counts.insert(counts.end(), entries, timing.count);
        times.insert(times.end(), entries, timing.microseconds);
        animationGroups.insert(animationGroups.end(), entries, group);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const PictureArgument &argument = arguments[i];
        const std::size_t entries = std::size_t(pictures.entriesOfFile(i));
        // Frames that keep their own timing need their delays: the file is read for them.
        if (options.gifTiming && !options.repeat && !argument.count && !argument.microseconds) {
            const std::vector<imaging::NamedPicture> frames
                = imaging::readPictureFile(argument.path);
            if (frames.size() == entries && frames.front().animationFrame) {
                for (const imaging::NamedPicture &frame : frames)
                    addEntries(1, timingOf(argument, frame, options), int(i));
                continue;
            }
        }
        addEntries(entries, timingOf(argument, {}, options));
    }
    if (std::any_of(times.begin(), times.end(), [](const auto &time) { return time.has_value(); }))
        counts = compose::countsForTimes(counts, times, scaleOf(options));

    settings.FramesPerSecond = options.framesPerSecond;
    const QSize size
        = frameSize ? QSize(frameSize->first, frameSize->second) : pictures.lastPictureSize();
    settings.AviWidth = size.width();
    settings.AviHeight = size.height();
    applySoundOptions(options.media, options.waveFile, settings);
    if (options.matchSound && settings.WaveFile.isEmpty())
        throw CLI::ValidationError("--match-sound", "needs a sound: --wave or --sound");
    settings.PixelBits = options.pixelBits;
    settings.AllSame = options.repeat.has_value();
    settings.SameCount = options.repeat.value_or(1);
    settings.GifOwnTiming = options.gifTiming;
    settings.MatchSoundLength = options.matchSound;
    applyMotionOptions(options.motion, settings);
    if (!frameSize)
        checkFrameSize(options, avi, settings.AviWidth, settings.AviHeight);
    const std::optional<std::string> sizeNote = frameSize
        ? std::nullopt
        : fitPictureSize(container, mediaCodec, settings.AviWidth, settings.AviHeight);
    counts = compose::countsForRun(counts, settings, !avi, animationGroups);
    if (std::none_of(counts.begin(), counts.end(), [](std::int32_t count) { return count > 0; }))
        throw pictoreel::Error("No bitmaps on the Bitmaps list.\nEvery picture has a count of 0 "
                               "or less, so none gives a frame");

    vfw::AVIFileInit();
    const auto servicesEnd = qScopeGuard([] { vfw::AVIFileExit(); });
    OptionsCompression compression(options);
    vfw::setCompressionProvider(&compression);
    const auto providerEnd = qScopeGuard([] { vfw::setCompressionProvider(nullptr); });

    compose::CompositionRun run = compose::prepareRun(pictures, counts, settings);
    applyRecipeShows(options.recipe, options.motion, pictures, settings, run);
    const RunApplication application(run);
    run.OutputFileName = QString::fromStdString(options.output);
    applyMediaOptions(options.media, container, mediaCodec, options.quality, options.keyFrames,
                      run);

    const StopSignals stopSignals;
    TerminalHost host(!options.quiet);
    const std::vector<std::string> notes = compose::ComposeVideo(run, host);
    host.endProgress();
    if (!options.quiet) {
        for (const QString &note : options.recipe.show.notes)
            std::cout << "Note: " << note.toStdString() << '\n';
        for (const QString &note : application.captionNotes())
            std::cout << "Note: " << note.toStdString() << '\n';
        const QFileInfo written(run.OutputFileName);
        const int frames = compose::videoFrameCount(run);
        // Beyond AVI the frames keep their exact rate; an AVI stores it in whole milliseconds.
        const double seconds = avi
            ? frames * double(compose::streamScale(run.FramesPerSecond)) / 1000.0
            : frames / double(run.FramesPerSecond);
        std::cout << QStringLiteral("Wrote %1: %2 frames, %3 seconds, %4 bytes")
                         .arg(run.OutputFileName)
                         .arg(frames)
                         .arg(seconds, 0, 'f', 2)
                         .arg(written.size())
                         .toStdString()
                  << '\n';
        if (sizeNote)
            std::cout << "Frames: " << *sizeNote << '\n';
        for (const std::string &note : notes)
            std::cout << "Sound: " << note << '\n';
    }
}

} // namespace

void addComposeCommand(CLI::App &cli)
{
    auto options = std::make_shared<ComposeOptions>();
    CLI::App *command = cli.add_subcommand("compose",
                                           "Make a video (AVI, MP4, MOV, MKV, WebM or animated "
                                           "GIF) from pictures, each shown COUNT frames "
                                           "(default 1).");
    command->add_option("--fps", options->framesPerSecond, "Frames per second (default 24)");
    command->add_option("--size", options->size,
                        "Frame size WIDTHxHEIGHT (default: the size of the last picture read)");
    command->add_option("--bits", options->pixelBits, "Bits per pixel (default 24)")
        ->check(CLI::IsMember({1, 4, 8, 24}));
    command->add_flag("--no-stretch", options->noStretch,
                      "Place pictures unscaled at the top-left corner instead of stretching "
                      "(as --fit topleft)");
    command
        ->add_option("--fit", options->fit,
                     "How pictures fill the frame: stretch (default, shape ignored), topleft "
                     "(unscaled at the top-left corner), pad (whole, centred on black bars), "
                     "pad-blur (whole, over a blurred copy), crop (filling it, the middle shown)")
        ->check(CLI::IsMember({"stretch", "topleft", "pad", "pad-blur", "crop"}));
    command->add_option("--repeat", options->repeat,
                        "Every picture appears N times, whatever its own count");
    command->add_option("--wave", options->waveFile,
                        "Sound file whose first stream is added (the first of the sound list)");
    auto *codec = command->add_option(
        "--codec", options->codec,
        "Compressor id of `pictoreel-cli codecs` (default raw for AVI, h264 for MP4/MOV/MKV, "
        "vp9 for WebM), in any case; none saves an AVI without compression options");
    codec->transform(CLI::Validator(
        [](std::string &id) {
            std::transform(id.begin(), id.end(), id.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            return std::string();
        },
        std::string(), "lower case"));
    command->add_option("--quality", options->quality, "Quality 0-100")->check(CLI::Range(0, 100));
    command->add_option("--keyframes", options->keyFrames, "A key frame every N frames")
        ->check(CLI::NonNegativeNumber);
    command->add_option("--datarate", options->dataRate, "Data rate in kilobytes per second")
        ->check(CLI::Range(0, 4194303));
    command->add_flag("--gif-timing", options->gifTiming,
                      "GIF frames keep their own timing: each shows as long as its delay "
                      "(0 counts as 0.1 s), unless a count or seconds are given");
    command->add_flag("--match-sound", options->matchSound,
                      "Share the frames out so that the video lasts as long as the sound list");
    command
        ->add_option("--sort", options->sort,
                     "Order of the pictures: given (default), natural (img2 before img10) or "
                     "taken (by the EXIF time the photo was taken, to the sub-second and with "
                     "its time zone; photos without one after, in natural order)")
        ->check(CLI::IsMember({"given", "natural", "taken"}));
    addMotionOptions(*command, options->motion);
    addRecipeOption(*command, options->recipe);
    addMediaOptions(*command, options->media);
    addPhotoOptions(*command, options->photo);
    command->add_flag("--quiet", options->quiet, "No progress line and no summary");
    command
        ->add_option("-o,--output", options->output,
                     "The video file to write, exactly this name; .mp4, .m4v, .mov, .mkv and "
                     ".webm choose their container, .gif makes a looping animated GIF (no "
                     "sound), any other name is an AVI file")
        ->required();
    command->add_option("PICTURE[:COUNT|@SECONDS]", options->pictures,
                        "BMP, JPEG, GIF, PNG, WebP, TIFF, HEIC or AVIF pictures, each with an optional "
                        "repetition count or a time in seconds (a.jpg@2.5); required unless "
                        "--recipe lists them");
    command->footer(
        "Pictures are read one at a time, when their turn comes; a picture file that changes or "
        "goes away before then stops the run. The video is written as .NAME.partial-PID beside "
        "the output and renamed at the end. Ctrl+C or SIGTERM stops the run between frames: "
        "nothing is written, and the exit code is 130 or 143. A run killed outright leaves only "
        "that .partial file behind, which may be deleted.");
    command->callback([options, command, codec] {
        applyRecipe(*command, options->recipe, options->pictures);
        options->codecGiven = codec->count() > 0; // from the command line or the show file
        if (options->pictures.empty())
            throw CLI::RequiredError("PICTURE[:COUNT|@SECONDS]");
        // Failures go on to main's one error form; a cancelled run ends as the signal asked.
        try {
            composeVideo(*options);
        } catch (const compose::RunCancelled &cancelled) {
            std::cerr << pictoreel::errorBoxText(QString::fromUtf8(cancelled.what())).toStdString()
                      << '\n';
            // As a shell reports a process ended by that signal.
            throw CLI::RuntimeError(128 + int(stopSignal ? stopSignal : SIGINT));
        }
    });
}
