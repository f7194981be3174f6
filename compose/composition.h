#pragma once

#include "compose/avi_settings.h"
#include "compose/compose_host.h"
#include "compose/picture_source.h"

#include "imaging/error.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace compose {

// A run that the host cancelled: nothing was written.
class RunCancelled : public pictoreel::Error
{
public:
    RunCancelled()
        : pictoreel::Error("The video was not written: the run was cancelled")
    { }
};

// What a finished run wrote.
struct RunSummary
{
    QString OutputFileName;
    int frameCount = 0;
    double seconds = 0; // frames at the stream's real rate
    qint64 fileBytes = 0;
};

// The frames of one run in output order, each already at the run's pixel depth. The copies
// of one list entry share their pixels (QImage implicit sharing), so memory grows with the
// number of distinct pictures, not with the number of frames.
using Frames = std::vector<QImage>;

// What one composition run works on, set afresh for every run.
struct CompositionRun
{
    QString ScratchFileName; // the scratch AVI file the frames are written to first
    QString WaveFileName; // sound file to merge; empty for a silent video
    QString OutputFileName; // the AVI file to write
    Frames FrameList;
    std::int32_t FrameWidth = 0;
    std::int32_t FrameHeight = 0;
    bool StretchFrames = true;
    std::int32_t FramesPerSecond = 24;
    std::int32_t PixelBits = 24;
};

// The frames of a picture list: entry i contributes RepetitionCounts[i] copies of its
// picture converted to pixelBits (none when the count is 0 or less). Each distinct picture
// is converted once. The counts have one element per picture.
Frames makeFrameList(const PictureSource &pictures, std::span<const std::int32_t> RepetitionCounts,
                     std::int32_t pixelBits);

// The run's settings copied from the project settings, and its frames; no output name yet.
CompositionRun prepareRun(const PictureSource &pictures,
                          std::span<const std::int32_t> RepetitionCounts,
                          const ProprietesAvi &settings, const QString &scratchFileName);

// "Create AVI": builds the frames, asks for the output name in the save dialog (".avi" is
// appended to the chosen name, always), and composes the video. A cancelled dialog ends the
// run quietly and gives no summary. At the end of every run, also after an error, the frames are
// released and the progress bar is set to 0. Throws pictoreel::Error with the message of the step
// that failed; no output file is left then.
std::optional<RunSummary> BuildFrameList(const PictureSource &pictures,
                                         std::span<const std::int32_t> RepetitionCounts,
                                         const ProprietesAvi &settings,
                                         const QString &scratchFileName, ComposeHost &host);

// Writes run.FrameList to run.OutputFileName: the frames uncompressed into the scratch file,
// the compression choice, the sound file's first stream when run.WaveFileName is set, then
// the final save. Throws pictoreel::Error when a step before the final save fails or the
// final save fails without an error of its own; an error raised by the final save itself is
// shown with host.showMessage and the run ends normally.
void ComposeAvi(const CompositionRun &run, ComposeHost &host);

} // namespace compose
