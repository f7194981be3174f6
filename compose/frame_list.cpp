#include "compose/composition.h"

#include "compose/stream_timing.h"
#include "imaging/error.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <limits>

namespace compose {

Frames makeFrameList(std::span<const std::int32_t> RepetitionCounts)
{
    Frames frames;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < RepetitionCounts.size(); ++i) {
        const std::int32_t count = RepetitionCounts[i];
        if (count <= 0)
            continue;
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
    return run;
}

std::optional<RunSummary> BuildFrameList(const PictureSource &pictures,
                                         std::span<const std::int32_t> RepetitionCounts,
                                         const ProprietesAvi &settings, ComposeHost &host)
{
    // Every run ends with an empty progress bar, whatever happened.
    const auto endOfRun = qScopeGuard([&] { host.setProgressPosition(0); });

    CompositionRun run = prepareRun(pictures, RepetitionCounts, settings);

    const std::optional<QString> chosen = host.chooseSaveFileName(
        QStringLiteral("Save AVI File"), QStringLiteral("AVI Files|*.avi"));
    if (!chosen)
        return std::nullopt;
    // Appended even to a name that already ends in ".avi".
    run.OutputFileName = *chosen + QStringLiteral(".avi");
    ComposeVideo(run, host);

    RunSummary summary;
    summary.OutputFileName = run.OutputFileName;
    summary.frameCount = frameCount(run.FrameList);
    summary.seconds = summary.frameCount * double(streamScale(run.FramesPerSecond)) / 1000.0;
    summary.fileBytes = QFileInfo(run.OutputFileName).size();
    return summary;
}

} // namespace compose
