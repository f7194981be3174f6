#include "cli/compose_command.h"

#include "compose/composition.h"
#include "imaging/error.h"
#include "imaging/error_text.h"
#include "imaging/picture_reader.h"
#include "vfw/avifile.h"
#include "vfw/codecs.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>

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

// Progress as a bar on stderr; the message of a failed final save is kept for the exit.
class TerminalHost : public compose::ComposeHost
{
public:
    explicit TerminalHost(bool showProgress)
        : showProgress(showProgress)
    { }
    ~TerminalHost() override
    {
        if (barShown)
            std::fputc('\n', stderr);
    }

    // The command line names its output itself and never asks.
    std::optional<QString> chooseSaveFileName(const QString &, const QString &) override
    {
        return std::nullopt;
    }

    void setProgressMaximum(int value) override { maximum = value; }

    void setProgressPosition(int position) override
    {
        if (!showProgress || maximum <= 0 || position == 0)
            return;
        constexpr int barWidth = 40;
        const int filled = int(qint64(position) * barWidth / maximum);
        const int percent = int(qint64(position) * 100 / maximum);
        if (barShown && percent == lastPercent)
            return;
        lastPercent = percent;
        barShown = true;
        std::fprintf(stderr, "\r[%s%s] %3d%% %d/%d frames", std::string(filled, '#').c_str(),
                     std::string(barWidth - filled, ' ').c_str(), percent, position, maximum);
        std::fflush(stderr);
    }

    void showMessage(const QString &text) override { failure = text; }

    std::optional<QString> failure;

private:
    bool showProgress;
    bool barShown = false;
    int maximum = 0;
    int lastPercent = -1;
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

    // Pictures are read as "Add Images" reads them: every GIF frame is its own entry.
    std::vector<QImage> pictures;
    std::vector<std::int32_t> counts;
    for (const PictureArgument &argument : arguments) {
        for (imaging::NamedPicture &entry : imaging::readPictureFile(argument.path)) {
            pictures.push_back(std::move(entry.picture));
            counts.push_back(options.repeat ? *options.repeat : argument.count);
        }
    }

    compose::ProprietesAvi settings;
    settings.FramesPerSecond = options.framesPerSecond;
    settings.AviWidth = frameSize ? frameSize->first : pictures.back().width();
    settings.AviHeight = frameSize ? frameSize->second : pictures.back().height();
    settings.WaveFile = QString::fromStdString(options.waveFile);
    settings.StretchToFrame = !options.noStretch;
    settings.PixelBits = options.pixelBits;
    settings.AllSame = options.repeat.has_value();
    settings.SameCount = options.repeat.value_or(1);

    // The scratch file lives in a folder of this process alone (mode 0700).
    const QTemporaryDir scratchFolder;
    if (!scratchFolder.isValid())
        throw pictoreel::Error("Unable to make a private folder for the scratch file: "
                               + scratchFolder.errorString().toStdString());

    vfw::AVIFileInit();
    const auto servicesEnd = qScopeGuard([] { vfw::AVIFileExit(); });
    OptionsCompression compression(options);
    vfw::setCompressionProvider(&compression);
    const auto providerEnd = qScopeGuard([] { vfw::setCompressionProvider(nullptr); });

    compose::CompositionRun run
        = compose::prepareRun(compose::PicturesInMemory(pictures), counts, settings,
                              scratchFolder.filePath(QStringLiteral("~AWTemp.avi")));
    run.OutputFileName = QString::fromStdString(options.output);
    // Unlike the window's list, nothing needs the pictures once their frames are made.
    pictures = {};

    TerminalHost host(!options.quiet && isatty(STDERR_FILENO));
    compose::ComposeAvi(run, host);
    if (host.failure)
        throw pictoreel::Error(host.failure->toStdString());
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
    command->add_flag("--quiet", options->quiet, "No progress bar");
    command->add_option("-o,--output", options->output, "The AVI file to write, exactly this name")
        ->required();
    command
        ->add_option("PICTURE[:COUNT]", options->pictures,
                     "BMP, JPEG or GIF pictures, each with an optional repetition count")
        ->required();
    command->callback([options] {
        try {
            composeVideo(*options);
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
