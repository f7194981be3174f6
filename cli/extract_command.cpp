#include "cli/extract_command.h"

#include "cli/extract_video_source.h"
#include "cli/parallel_saves.h"
#include "cli/terminal_host.h"
#include "extract/frame_choice.h"
#include "extract/frame_files.h"
#include "extract/frame_range.h"
#include "extract/scene_changes.h"
#include "imaging/animated_gif.h"
#include "imaging/error.h"
#include "imaging/picture_writer.h"

#include <QImage>

#include <malloc.h>
#include <memory>
#include <optional>

namespace {

struct ExtractOptions
{
    std::string input;
    std::string from;
    std::string to;
    std::string format;
    std::string outBase;
    int digits = 0; // frame numbers padded with zeros to this width; 0 leaves them as they are
    std::optional<int> every;
    std::optional<double> everySeconds;
    std::string at;
    bool scenes = false;
    double sceneThreshold = SceneChanges::defaultThreshold;
    std::string nameBy = "counter";
    int quality = 90;
    // The animated GIF
    std::string size;
    std::optional<double> fps;
    std::string palette = "per-frame";
    long long maxBytes = 0;
};

FrameFileFormat formatNamed(const std::string &name)
{
    if (name == "gif")
        return FrameFileFormat::Gif;
    if (name == "png")
        return FrameFileFormat::Png;
    return name == "jpg" ? FrameFileFormat::Jpeg : FrameFileFormat::Bmp;
}

FrameNameRule nameRule(const ExtractOptions &options)
{
    FrameNameRule rule;
    rule.digits = options.digits;
    if (options.nameBy == "frame")
        rule.naming = FrameNaming::FrameNumber;
    else if (options.nameBy == "time")
        rule.naming = FrameNaming::Time;
    return rule;
}

QSize gifSize(const ExtractOptions &options, QSize videoSize)
{
    if (options.size.empty())
        return videoSize;
    const QString text = QString::fromStdString(options.size);
    const qsizetype x = text.indexOf(u'x');
    bool widthOk = false;
    bool heightOk = false;
    const int width = text.left(x).toInt(&widthOk);
    const int height = text.mid(x + 1).toInt(&heightOk);
    if (x < 0 || !widthOk || !heightOk || width < 1 || height < 1 || width > 65535
        || height > 65535)
        throw pictoreel::Error("--size: expected WIDTHxHEIGHT, got " + options.size);
    return {width, height};
}

// The frames the choice names, in the order they are written; empty for scene changes,
// which are found while the frames are read.
std::vector<int> chosenFrames(const ExtractOptions &options, const FrameClock &clock, int first,
                              int end)
{
    if (options.every)
        return everyNthFrame(first, end, *options.every);
    if (options.everySeconds)
        return framesEverySeconds(clock, first, end, *options.everySeconds);
    if (options.fps)
        return framesEverySeconds(clock, first, end, 1.0 / *options.fps);
    if (!options.at.empty())
        return framesAt(clock, first, end, parseFrameList(QString::fromStdString(options.at)));
    return everyNthFrame(first, end, 1);
}

// Collects the frames of an animated GIF at its size; written whole at the end.
class AnimatedGifOut
{
public:
    AnimatedGifOut(const ExtractOptions &options, const FrameClock &clock, QSize size)
        : options(options)
        , clock(clock)
        , size(size)
    { }

    void add(int frame, const QImage &picture)
    {
        // The decoder reuses its rows for the next frame: each kept frame gets its own.
        frames.push_back(picture.size() == size ? picture.copy()
                                                : picture.scaled(size, Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation));
        numbers.push_back(frame);
    }

    // The GIF's bytes; `fileName` names it in the message when no frame was chosen.
    QByteArray encode(const QString &fileName, int end) const
    {
        if (frames.empty())
            throw pictoreel::Error("no frames were chosen for " + fileName.toStdString());
        std::vector<double> durations;
        for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
            durations.push_back(clock.start(numbers[i + 1]) - clock.start(numbers[i]));
        // The last frame lasts as long as the step to it, or to the end of the range.
        const double untilEnd = (end < clock.frameCount() ? clock.start(end) : clock.duration())
            - clock.start(numbers.back());
        durations.push_back(durations.empty() ? untilEnd : std::min(durations.back(), untilEnd));
        imaging::AnimatedGifOptions gif;
        gif.sharedPalette = options.palette == "shared";
        gif.maxBytes = options.maxBytes;
        return imaging::encodeAnimatedGif(frames, durations, gif);
    }

private:
    const ExtractOptions &options;
    const FrameClock &clock;
    QSize size;
    std::vector<QImage> frames;
    std::vector<int> numbers;
};

void runExtract(const ExtractOptions &options)
{
    // Every frame needs a few buffers of megabytes, made and freed again per frame; kept in
    // the heap they are reused instead of being mapped and faulted in afresh each time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);

    std::optional<int> first;
    std::optional<int> end;
    if (!options.from.empty())
        first = parseFrameNumber(QString::fromStdString(options.from));
    if (!options.to.empty())
        end = parseFrameNumber(QString::fromStdString(options.to));
    if (!options.at.empty())
        parseFrameList(QString::fromStdString(options.at)); // its mistakes before the file's
    ExtractVideoSource source(options.input);
    const FrameClock clock = source.clock();
    const int rangeFirst = first.value_or(0);
    const int rangeEnd = end.value_or(clock.frameCount());
    if (!isValidFrameRange(rangeFirst, rangeEnd, clock.frameCount()))
        throw pictoreel::Error(frameRangeMessage);
    if (options.scenes && !(options.sceneThreshold > 0 && options.sceneThreshold < 1))
        throw pictoreel::Error("--scene-threshold: give a share between 0 and 1");

    const bool animated = options.format == "agif";
    const QString outBase = QString::fromStdString(options.outBase);
    std::unique_ptr<AnimatedGifOut> gif;
    if (animated)
        gif = std::make_unique<AnimatedGifOut>(options, clock, gifSize(options, source.size()));
    const FrameFileFormat format = formatNamed(options.format);
    const FrameNameRule rule = nameRule(options);
    int written = 0;
    // Before the saves, so that the pictures still queued when the run ends are written whole
    // while Ctrl+C and SIGTERM are still held.
    TerminalHost host(true);
    ParallelSaves saves;
    // Stops between frames as compose does; the pictures taken until then are finished, so
    // no file is left half written.
    const auto stopIfCancelled = [&] {
        if (!host.cancelRequested())
            return;
        host.endProgress();
        saves.finish();
        endCancelledRun(gif ? QStringLiteral("The animated GIF was not written: the extraction "
                                             "was cancelled")
                            : QStringLiteral("The extraction was cancelled: %1 written")
                                  .arg(written == 1
                                           ? QStringLiteral("1 picture was")
                                           : QStringLiteral("%1 pictures were").arg(written)));
    };
    const auto take = [&](int frame, const QImage &picture) {
        ++written;
        if (gif) {
            gif->add(frame, picture);
            return;
        }
        const QString name
            = frameFileName(outBase, rule, written, frame, clock.start(frame), format);
        // Written while the next frames are decoded; a file that cannot be written stops the
        // run at the first frame taken after its write failed. The decoder reuses its rows:
        // the writer gets its own.
        saves.add([picture = picture.copy(), name, format, quality = options.quality] {
            saveFrameFile(picture, name, format, quality);
        });
    };

    QImage picture;
    if (options.scenes) {
        SceneChanges scenes(options.sceneThreshold);
        host.setProgressMaximum(rangeEnd - rangeFirst);
        for (int frame = rangeFirst; frame < rangeEnd; ++frame) {
            stopIfCancelled();
            source.frame(frame, picture);
            // The detector keeps a few pictures; each gets its own copy of the rows.
            for (const auto &[start, kept] : scenes.add(frame, picture.copy()))
                take(start, kept);
            host.setProgressPosition(frame - rangeFirst + 1);
        }
        for (const auto &[start, kept] : scenes.finish())
            take(start, kept);
    } else {
        const std::vector<int> frames = chosenFrames(options, clock, rangeFirst, rangeEnd);
        host.setProgressMaximum(int(frames.size()));
        for (std::size_t i = 0; i < frames.size(); ++i) {
            stopIfCancelled();
            source.frame(frames[i], picture);
            take(frames[i], picture);
            host.setProgressPosition(int(i) + 1);
        }
    }
    host.endProgress();
    saves.finish();
    if (gif) {
        const QString fileName = outBase.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)
            ? outBase
            : outBase + QStringLiteral(".gif");
        stopIfCancelled();
        const QByteArray bytes = gif->encode(fileName, rangeEnd);
        stopIfCancelled();
        imaging::saveBytes(bytes, fileName);
    }
}

} // namespace

void addExtractCommand(CLI::App &cli)
{
    auto *command = cli.add_subcommand(
        "extract",
        "Write frames of a video as OUTBASE_1.ext, OUTBASE_2.ext, ..., or as one animated GIF");
    auto options = std::make_shared<ExtractOptions>();
    command->add_option("IN", options->input, "The video file")->required();
    command->add_option("--from", options->from, "First frame of the range (default 0)");
    command->add_option("--to", options->to,
                        "End of the range: the first frame not written (default: the end)");
    command
        ->add_option("--format", options->format,
                     "Picture format: gif, jpg, bmp, png, or agif for one animated GIF")
        ->required()
        ->check(CLI::IsMember({"gif", "jpg", "bmp", "png", "agif"}));
    command
        ->add_option("--digits", options->digits,
                     "Pad the frame numbers with zeros to N digits (walk_001.gif)")
        ->check(CLI::Range(1, 9));
    auto *every = command->add_option("--every", options->every, "Every Nth frame of the range");
    auto *everySeconds = command->add_option("--every-seconds", options->everySeconds,
                                             "A frame every T seconds of the range");
    auto *at = command->add_option(
        "--at", options->at,
        "Frames and times, e.g. 10,0:01.5,00:02:03.250,2.5s (whole numbers are frames)");
    auto *scenes = command->add_flag("--scenes", options->scenes, "The first frame of each scene");
    command
        ->add_option("--scene-threshold", options->sceneThreshold,
                     "How much of the colours must change for a cut, 0 to 1")
        ->capture_default_str();
    every->excludes(everySeconds, at, scenes);
    everySeconds->excludes(at, scenes);
    at->excludes(scenes);
    command
        ->add_option("--name-by", options->nameBy,
                     "What follows the _ in the names: counter, frame number or time")
        ->check(CLI::IsMember({"counter", "frame", "time"}))
        ->capture_default_str();
    command->add_option("--quality", options->quality, "JPEG quality, 1 to 100")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    command->add_option("--size", options->size,
                        "Animated GIF: WIDTHxHEIGHT (default: the video's)");
    auto *fps = command->add_option("--fps", options->fps,
                                    "Animated GIF: frames per second, taken by time");
    fps->check(CLI::PositiveNumber)->excludes(every, everySeconds, at, scenes);
    command
        ->add_option("--palette", options->palette,
                     "Animated GIF: a palette per frame, or one shared")
        ->check(CLI::IsMember({"per-frame", "shared"}))
        ->capture_default_str();
    command->add_option("--max-bytes", options->maxBytes, "Animated GIF: the largest file wanted")
        ->check(CLI::PositiveNumber);
    command
        ->add_option("OUTBASE", options->outBase,
                     "Start of the names of the files written (the GIF's name for agif)")
        ->required();
    command->footer("Ctrl+C or SIGTERM stops the extraction between frames: the pictures written "
                    "until then stay, each whole, an animated GIF is not written, and the exit "
                    "code is 130 or 143.");
    command->callback([options] { runExtract(*options); });
}
