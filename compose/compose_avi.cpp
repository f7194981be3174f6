#include "compose/composition.h"

#include "compose/avi_handles.h"
#include "compose/final_save.h"
#include "compose/sound_track.h"
#include "compose/stream_timing.h"
#include "compose/video_stream_writer.h"
#include "imaging/error.h"

namespace compose {
namespace {

// Settings that can give no usable file are refused before anything is written. A rate of
// 0 is left to the stream writer, which stops with the division error where the stream
// timing is computed.
void checkRunSettings(const CompositionRun &run)
{
    if (run.FrameWidth <= 0 || run.FrameHeight <= 0)
        throw pictoreel::Error(QStringLiteral("The frame size %1 x %2 cannot be used: width and "
                                              "height must be at least 1 pixel")
                                   .arg(run.FrameWidth)
                                   .arg(run.FrameHeight)
                                   .toStdString());
    if (run.FramesPerSecond != 0
        && (run.FramesPerSecond < minimumFramesPerSecond
            || run.FramesPerSecond > maximumFramesPerSecond))
        throw pictoreel::Error(QStringLiteral("A frame rate of %1 frames per second cannot be "
                                              "used: it must be from %2 to %3")
                                   .arg(run.FramesPerSecond)
                                   .arg(minimumFramesPerSecond)
                                   .arg(maximumFramesPerSecond)
                                   .toStdString());
}

} // namespace

void ComposeAvi(const CompositionRun &run, ComposeHost &host)
{
    // Released at the end whatever happens: the editable streams, then the scratch file.
    ComposeState state;

    if (run.FrameList.empty())
        throw pictoreel::Error("No bitmaps on the Bitmaps list");
    checkRunSettings(run);
    const int streamCount = run.WaveFileName.isEmpty() ? 1 : 2;

    WriteVideoStream(run, host, state);
    if (!run.WaveFileName.isEmpty())
        state.EditAudioStream = OpenSoundTrack(run.WaveFileName);

    host.setProgressPosition(0);
    saveOutputFile(run.OutputFileName, streamCount, state, host);
}

} // namespace compose
