#include "compose/composition.h"

#include "compose/stream_timing.h"
#include "imaging/depth.h"
#include "imaging/error.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace compose {

Frames makeFrameList(const PictureSource &pictures, std::span<const std::int32_t> RepetitionCounts,
                     std::int32_t pixelBits)
{
    if (std::size_t(pictures.pictureCount()) != RepetitionCounts.size())
        throw pictoreel::Error("The picture list and its repetition counts differ in length");

    Frames frames;
    std::size_t frameCount = 0;
    for (const std::int32_t count : RepetitionCounts)
        frameCount += count > 0 ? static_cast<std::size_t>(count) : 0;
    frames.reserve(frameCount);

    for (std::size_t i = 0; i < RepetitionCounts.size(); ++i) {
        const std::int32_t count = RepetitionCounts[i];
        if (count <= 0)
            continue;
        // One conversion per entry; its copies share the converted pixels.
        const QImage frame = imaging::convertToDepth(pictures.picture(int(i)), pixelBits);
        frames.insert(frames.end(), static_cast<std::size_t>(count), frame);
    }
    return frames;
}

CompositionRun prepareRun(const PictureSource &pictures,
                          std::span<const std::int32_t> RepetitionCounts,
                          const ProprietesAvi &settings, const QString &scratchFileName)
{
    CompositionRun run;
    run.ScratchFileName = scratchFileName;
    run.FrameWidth = settings.AviWidth;
    run.FrameHeight = settings.AviHeight;
    run.WaveFileName = settings.WaveFile;
    run.StretchFrames = settings.StretchToFrame;
    run.FramesPerSecond = settings.FramesPerSecond;
    run.PixelBits = settings.PixelBits;
    run.FrameList = makeFrameList(pictures, RepetitionCounts, settings.PixelBits);
    return run;
}

std::optional<RunSummary> BuildFrameList(const PictureSource &pictures,
                                         std::span<const std::int32_t> RepetitionCounts,
                                         const ProprietesAvi &settings,
                                         const QString &scratchFileName, ComposeHost &host)
{
    CompositionRun run;
    // Every run ends with no frames held and an empty progress bar, whatever happened.
    const auto endOfRun = qScopeGuard([&] {
        run.FrameList.clear();
        run.FrameList.shrink_to_fit();
        host.setProgressPosition(0);
    });

    run = prepareRun(pictures, RepetitionCounts, settings, scratchFileName);

    const std::optional<QString> chosen = host.chooseSaveFileName(
        QStringLiteral("Save AVI File"), QStringLiteral("AVI Files|*.avi"));
    if (!chosen)
        return std::nullopt;
    // Appended even to a name that already ends in ".avi".
    run.OutputFileName = *chosen + QStringLiteral(".avi");
    ComposeAvi(run, host);

    RunSummary summary;
    summary.OutputFileName = run.OutputFileName;
    summary.frameCount = int(run.FrameList.size());
    summary.seconds = summary.frameCount * double(streamScale(run.FramesPerSecond)) / 1000.0;
    summary.fileBytes = QFileInfo(run.OutputFileName).size();
    return summary;
}

} // namespace compose
