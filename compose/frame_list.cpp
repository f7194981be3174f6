/*
 * Turns the picture list, repetition counts and settings into a CompositionRun, and carries a run
 * from the save dialog to its summary. BuildFrameList goes through prepareRun, applyOwnShows and a
 * frame count before it asks for a file name, so bad input is refused first. The chosen file type
 * then completes the run, and ComposeVideo has to finish before the summary can be filled in.
 */
#include "compose/composition.h"

#include "compose/output_name.h"
#include "compose/show_pipeline.h"
#include "compose/stream_timing.h"
#include "compose/timing.h"
#include "imaging/error.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>
#include <limits>

namespace compose {

// Lists the pictures that are shown, with their counts. Counts {2, 0, 3} give the entries {0, 2}
// and {2, 3}: an entry keeps its index in the picture list, so entry numbers and picture numbers
// differ once a picture is skipped.
Frames makeFrameList(std::span<const std::int32_t> RepetitionCounts)
{
    Frames frames;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < RepetitionCounts.size(); ++i) {
        const std::int32_t count = RepetitionCounts[i];
        if (count <= 0)
            continue;
        // The total is checked after each addition, so the 64-bit sum never gets far past the int
        // limit.
        total += count;
        // The stream header counts frames in 32 bits, the progress bar in an int.
        if (total > std::numeric_limits<int>::max())
            throw pictoreel::Error(QStringLiteral("The video would have %1 frames or more, more "
                                                  "than a video can hold")
                                       .arg(total)
                                       .toStdString());
        frames.push_back({int(i), count});
    }
    return frames;
}

// The sum fits an int for lists made by makeFrameList, which refuses larger totals.
int frameCount(const Frames &frames)
{
    int total = 0;
    for (const FrameEntry &entry : frames)
        total += entry.count;
    return total;
}

CompositionRun prepareRun(const PictureSource &pictures,
                          std::span<const std::int32_t> RepetitionCounts,
                          const ProprietesAvi &settings)
{
    if (std::size_t(pictures.pictureCount()) != RepetitionCounts.size())
        throw pictoreel::Error("The picture list and its repetition counts differ in length");
    CompositionRun run;
    // The run keeps only a pointer, so the picture source must outlive it.
    run.pictures = &pictures;
    run.FrameWidth = settings.AviWidth;
    run.FrameHeight = settings.AviHeight;
    run.WaveFileName = settings.WaveFile;
    run.StretchFrames = settings.StretchToFrame;
    run.Proportions = settings.Proportions;
    run.FramesPerSecond = settings.FramesPerSecond;
    run.PixelBits = settings.PixelBits;
    run.SoundFiles = settings.SoundFiles;
    run.media.soundEnd = settings.SoundEnd;
    run.media.fadeInSeconds = settings.FadeInSeconds;
    run.media.fadeOutSeconds = settings.FadeOutSeconds;
    run.Deflicker = settings.Deflicker;
    run.FrameList = makeFrameList(RepetitionCounts);
    // Show stays empty when the settings ask for nothing special; otherwise it holds one element
    // per picture, not per FrameList entry.
    const PictureShow show = settingsShow(settings);
    if (show != PictureShow {})
        run.Show.assign(RepetitionCounts.size(), show);
    return run;
}

void applyOwnShows(std::span<const std::optional<PictureShow>> ownShows,
                   const ProprietesAvi &settings, CompositionRun &run)
{
    const std::size_t pictures = std::size_t(run.pictures->pictureCount());
    for (std::size_t i = 0; i < ownShows.size() && i < pictures; ++i)
        if (ownShows[i]) {
            // Show may still be empty here. The first own show fills it with the settings' show
            // for every picture; later calls find the size right and change nothing, so own shows
            // already stored survive.
            run.Show.resize(pictures, settingsShow(settings));
            run.Show[i] = *ownShows[i];
        }
}

PictureShow settingsShow(const ProprietesAvi &settings)
{
    PictureShow show;
    show.motion.kind = settings.Motion;
    show.motion.strength = settings.MotionStrength;
    // For a cut the transition keeps its default value, so settings without motion can compare
    // equal to PictureShow {} in prepareRun.
    if (settings.Transition != TransitionKind::Cut)
        show.transition = {settings.Transition,
                           transitionFrames(settings.TransitionSeconds, settings.FramesPerSecond)};
    return show;
}

std::int32_t transitionFrames(double seconds, std::int32_t framesPerSecond)
{
    // Written as a negation so that NaN gives 0 as well as zero and negative durations.
    if (!(seconds > 0) || framesPerSecond < minimumFramesPerSecond
        || framesPerSecond > maximumFramesPerSecond)
        return 0;
    // The cap keeps the conversion to 64-bit integers in range even for an infinite duration; 1.5
    // seconds becomes 1,500,000 microseconds.
    const double microseconds = std::min(seconds * 1e6, 1e15);
    return std::int32_t(std::min<std::int64_t>(
        framesForDuration(std::int64_t(std::nearbyint(microseconds)), streamScale(framesPerSecond)),
        std::numeric_limits<std::int32_t>::max()));
}

std::optional<RunSummary> BuildFrameList(const PictureSource &pictures,
                                         std::span<const std::int32_t> RepetitionCounts,
                                         const ProprietesAvi &settings, ComposeHost &host,
                                         std::span<const std::optional<PictureShow>> ownShows)
{
    // Every run ends with an empty progress bar, whatever happened.
    const auto endOfRun = qScopeGuard([&] { host.setProgressPosition(0); });

    CompositionRun run = prepareRun(pictures, RepetitionCounts, settings);
    applyOwnShows(ownShows, settings, run);
    videoFrameCount(run); // transitions that do not fit are refused before the dialog

    // AVI first and chosen unless the user picks another type.
    const std::optional<QString> chosen = host.chooseSaveFileName(
        QStringLiteral("Save AVI File"),
        QStringLiteral("AVI Files|*.avi|MP4 video|*.mp4|Matroska video|*.mkv|WebM video|*.webm"));
    // A cancelled dialog is not an error: nothing has been written, and the guard above still
    // clears the progress bar.
    if (!chosen)
        return std::nullopt;
    // Must stay in the order of the dialog's filters, as the filter's position picks the element.
    constexpr media::Container types[] = {media::Container::Avi, media::Container::Mp4,
                                          media::Container::Mkv, media::Container::Webm};
    const int type = host.chosenFilterIndex();
    // Filter positions count from 1, so 2 selects MP4; a position outside 1 to 4 falls back to
    // AVI.
    run.media.container = type >= 1 && type <= 4 ? types[type - 1] : media::Container::Avi;
    run.OutputFileName = withExtension(
        *chosen, QString::fromLatin1(media::containerExtension(run.media.container).data()));
    RunSummary summary;
    summary.soundNotes = ComposeVideo(run, host);
    summary.notes = captionFontNotes(run);
    summary.OutputFileName = run.OutputFileName;
    summary.frameCount = videoFrameCount(run);
    // Beyond AVI the frames keep their exact rate; an AVI stores it in whole milliseconds.
    summary.seconds = run.media.container == media::Container::Avi
        ? summary.frameCount * double(streamScale(run.FramesPerSecond)) / 1000.0
        : summary.frameCount / double(run.FramesPerSecond);
    // Read from the disk, so it is meaningful only after ComposeVideo has written the file.
    summary.fileBytes = QFileInfo(run.OutputFileName).size();
    return summary;
}

} // namespace compose
