#include "cli/compose_run.h"

#include "cli/picture_arguments.h"
#include "cli/picture_files.h"
#include "cli/run_application.h"
#include "cli/terminal_host.h"
#include "compose/composition.h"
#include "compose/run_counts.h"
#include "compose/show_pipeline.h"
#include "compose/stream_timing.h"
#include "compose/timing.h"
#include "imaging/capture_time.h"
#include "imaging/error.h"
#include "imaging/natural_order.h"
#include "imaging/picture_reader.h"
#include "vfw/avifile.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <iostream>
#include <malloc.h>

namespace {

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

// The entries' counts, in the order of the pictures' entries; times in seconds and GIF delays
// already turned into counts.
struct EntryCounts
{
    std::vector<std::int32_t> counts;
    std::vector<int> animationGroups; // the frames of one GIF timed by their delays
};

EntryCounts entryCounts(const std::vector<PictureArgument> &arguments, const PictureFiles &pictures,
                        const ComposeOptions &options)
{
    EntryCounts entries;
    std::vector<std::optional<std::int64_t>> times;
    auto addEntries = [&](std::size_t count, const EntryTiming &timing, int group = -1) {
        entries.counts.insert(entries.counts.end(), count, timing.count);
        times.insert(times.end(), count, timing.microseconds);
        entries.animationGroups.insert(entries.animationGroups.end(), count, group);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const PictureArgument &argument = arguments[i];
        const std::size_t ofFile = std::size_t(pictures.entriesOfFile(i));
        // Frames that keep their own timing need their delays: the file is read for them.
        if (options.gifTiming && !options.repeat && !argument.count && !argument.microseconds) {
            const std::vector<imaging::NamedPicture> frames
                = imaging::readPictureFile(argument.path);
            if (frames.size() == ofFile && frames.front().animationFrame) {
                for (const imaging::NamedPicture &frame : frames)
                    addEntries(1, timingOf(argument, frame, options), int(i));
                continue;
            }
        }
        addEntries(ofFile, timingOf(argument, {}, options));
    }
    if (std::any_of(times.begin(), times.end(), [](const auto &time) { return time.has_value(); }))
        entries.counts = compose::countsForTimes(entries.counts, times, scaleOf(options));
    return entries;
}

// What was written and what did not go as asked, on standard output.
void printSummary(const ComposeOptions &options, const compose::CompositionRun &run, bool avi,
                  const QStringList &captionNotes, const std::optional<std::string> &sizeNote,
                  const std::vector<std::string> &soundNotes)
{
    for (const QString &note : options.recipe.show.notes)
        std::cout << "Note: " << note.toStdString() << '\n';
    for (const QString &note : captionNotes)
        std::cout << "Note: " << note.toStdString() << '\n';
    const QFileInfo written(run.OutputFileName);
    const int frames = compose::videoFrameCount(run);
    // Beyond AVI the frames keep their exact rate; an AVI stores it in whole milliseconds.
    const double seconds = avi ? frames * double(compose::streamScale(run.FramesPerSecond)) / 1000.0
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
    for (const std::string &note : soundNotes)
        std::cout << "Sound: " << note << '\n';
}

} // namespace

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
    const EntryCounts entries = entryCounts(arguments, pictures, options);

    settings.FramesPerSecond = options.framesPerSecond;
    const QSize size
        = frameSize ? QSize(frameSize->first, frameSize->second) : pictures.lastPictureSize();
    settings.AviWidth = size.width();
    settings.AviHeight = size.height();
    applyRunOptions(options, settings);
    if (!frameSize)
        checkFrameSize(options, avi, settings.AviWidth, settings.AviHeight);
    const std::optional<std::string> sizeNote = frameSize
        ? std::nullopt
        : fitPictureSize(container, mediaCodec, settings.AviWidth, settings.AviHeight);
    const std::vector<std::int32_t> counts
        = compose::countsForRun(entries.counts, settings, !avi, entries.animationGroups);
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

    TerminalHost host(!options.quiet);
    const std::vector<std::string> notes = compose::ComposeVideo(run, host);
    host.endProgress();
    if (!options.quiet)
        printSummary(options, run, avi, application.captionNotes(), sizeNote, notes);
}
