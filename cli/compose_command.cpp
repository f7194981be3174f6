#include "cli/compose_command.h"

#include "cli/picture_files.h"
#include "cli/progress_bar.h"
#include "compose/composition.h"
#include "compose/stream_timing.h"
#include "imaging/error.h"
#include "imaging/error_text.h"
#include "vfw/avifile.h"
#include "vfw/codecs.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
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
    std::optional<int> repeat;
    std::string waveFile;
    std::string codec = "raw";
    std::optional<int> quality;
    std::optional<int> keyFrames;
    std::optional<int> dataRate;
    bool quiet = false;
    std::string output;
    std::vector<std::string> pictures;
};

// PICTURE[:COUNT]: a sign and digits after the last colon are a count, unless the whole
// argument names an existing file.
struct PictureArgument
{
    QString path;
    std::int32_t count = 1;
};

PictureArgument parsePictureArgument(const std::string &argument)
{
    const QString text = QString::fromStdString(argument);
    static const QRegularExpression withCount(QStringLiteral("^(.*):([+-]?[0-9]+)$"));
    const QRegularExpressionMatch match = withCount.match(text);
    if (QFileInfo::exists(text) || !match.hasMatch())
        return {text, 1};
    bool inRange = false;
    const qlonglong count = match.captured(2).toLongLong(&inRange);
    if (!inRange || count < std::numeric_limits<std::int32_t>::min()
        || count > std::numeric_limits<std::int32_t>::max())
        throw CLI::ValidationError("PICTURE", "the count of " + argument + " is out of range");
    return {match.captured(1), std::int32_t(count)};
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

void composeVideo(const ComposeOptions &options)
{
    checkCodec(options.codec);
    std::optional<std::pair<std::int32_t, std::int32_t>> frameSize;
    if (!options.size.empty())
        frameSize = parseFrameSize(options.size);
    std::vector<PictureArgument> arguments;
    for (const std::string &argument : options.pictures)
        arguments.push_back(parsePictureArgument(argument));

    // Every frame needs a few buffers of megabytes; kept in the heap they are reused instead
    // of being mapped and faulted in afresh for every picture.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);

    // Pictures are read at their turn; every GIF frame is its own entry, as "Add Images" makes.
    std::vector<QString> paths;
    for (const PictureArgument &argument : arguments)
        paths.push_back(argument.path);
    const PictureFiles pictures(paths);
    std::vector<std::int32_t> counts;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        counts.insert(counts.end(), std::size_t(pictures.entriesOfFile(i)),
                      options.repeat ? *options.repeat : arguments[i].count);

    compose::ProprietesAvi settings;
    settings.FramesPerSecond = options.framesPerSecond;
    const QSize size
        = frameSize ? QSize(frameSize->first, frameSize->second) : pictures.lastPictureSize();
    settings.AviWidth = size.width();
    settings.AviHeight = size.height();
    settings.WaveFile = QString::fromStdString(options.waveFile);
    settings.StretchToFrame = !options.noStretch;
    settings.PixelBits = options.pixelBits;
    settings.AllSame = options.repeat.has_value();
    settings.SameCount = options.repeat.value_or(1);

    vfw::AVIFileInit();
    const auto servicesEnd = qScopeGuard([] { vfw::AVIFileExit(); });
    OptionsCompression compression(options);
    vfw::setCompressionProvider(&compression);
    const auto providerEnd = qScopeGuard([] { vfw::setCompressionProvider(nullptr); });

    compose::CompositionRun run = compose::prepareRun(pictures, counts, settings);
    run.OutputFileName = QString::fromStdString(options.output);

    const StopSignals stopSignals;
    TerminalHost host(!options.quiet);
    compose::ComposeAvi(run, host);
    host.endProgress();
    if (!options.quiet) {
        const QFileInfo written(run.OutputFileName);
        const int frames = compose::frameCount(run.FrameList);
        std::cout << QStringLiteral("Wrote %1: %2 frames, %3 seconds, %4 bytes")
                         .arg(run.OutputFileName)
                         .arg(frames)
                         .arg(frames * double(compose::streamScale(run.FramesPerSecond)) / 1000.0,
                              0, 'f', 2)
                         .arg(written.size())
                         .toStdString()
                  << '\n';
    }
}

} // namespace

void addComposeCommand(CLI::App &cli)
{
    auto options = std::make_shared<ComposeOptions>();
    CLI::App *command = cli.add_subcommand(
        "compose", "Make an AVI video from pictures, each shown COUNT frames (default 1).");
    command->add_option("--fps", options->framesPerSecond, "Frames per second (default 24)");
    command->add_option("--size", options->size,
                        "Frame size WIDTHxHEIGHT (default: the size of the last picture read)");
    command->add_option("--bits", options->pixelBits, "Bits per pixel (default 24)")
        ->check(CLI::IsMember({1, 4, 8, 24}));
    command->add_flag("--no-stretch", options->noStretch,
                      "Place pictures unscaled at the top-left corner instead of stretching");
    command->add_option("--repeat", options->repeat,
                        "Every picture appears N times, whatever its own count");
    command->add_option("--wave", options->waveFile, "Sound file whose first stream is added");
    command->add_option("--codec", options->codec,
                        "Compressor id of `pictoreel-cli codecs` (default raw); none saves "
                        "without compression options");
    command->add_option("--quality", options->quality, "Quality 0-100")->check(CLI::Range(0, 100));
    command->add_option("--keyframes", options->keyFrames, "A key frame every N frames")
        ->check(CLI::NonNegativeNumber);
    command->add_option("--datarate", options->dataRate, "Data rate in kilobytes per second")
        ->check(CLI::Range(0, 4194303));
    command->add_flag("--quiet", options->quiet, "No progress line and no summary");
    command->add_option("-o,--output", options->output, "The AVI file to write, exactly this name")
        ->required();
    command
        ->add_option("PICTURE[:COUNT]", options->pictures,
                     "BMP, JPEG or GIF pictures, each with an optional repetition count")
        ->required();
    command->footer(
        "Pictures are read one at a time, when their turn comes; a picture file that changes or "
        "goes away before then stops the run. The video is written as .NAME.partial-PID beside "
        "the output and renamed at the end. Ctrl+C or SIGTERM stops the run between frames: "
        "nothing is written, and the exit code is 130 or 143. A run killed outright leaves only "
        "that .partial file behind, which may be deleted.");
    command->callback([options] {
        try {
            composeVideo(*options);
        } catch (const compose::RunCancelled &cancelled) {
            std::cerr << pictoreel::errorBoxText(QString::fromUtf8(cancelled.what())).toStdString()
                      << '\n';
            // As a shell reports a process ended by that signal.
            throw CLI::RuntimeError(128 + int(stopSignal ? stopSignal : SIGINT));
        } catch (const pictoreel::Error &error) {
            std::cerr << pictoreel::errorBoxText(QString::fromUtf8(error.what())).toStdString()
                      << '\n';
            throw CLI::RuntimeError(1);
        } catch (const std::bad_alloc &) {
            std::cerr << "Out of memory.\n";
            throw CLI::RuntimeError(1);
        }
    });
}
