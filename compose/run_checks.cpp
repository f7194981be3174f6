/*
 * Refuses a run whose frame size or frame rate cannot be used, by throwing an error that the
 * caller can show. The checks go in order and the first failure ends them, so a run with several
 * bad settings reports only one.
 */
#include "compose/run_checks.h"

#include "compose/stream_timing.h"
#include "imaging/error.h"

namespace compose {

void checkRunSettings(const CompositionRun &run)
{
    if (run.FrameWidth <= 0 || run.FrameHeight <= 0)
        throw pictoreel::Error(QStringLiteral("The frame size %1 x %2 cannot be used: width and "
                                              "height must be at least 1 pixel")
                                   .arg(run.FrameWidth)
                                   .arg(run.FrameHeight)
                                   .toStdString());
    // Zero is tested ahead of the range so that it keeps its own message instead of the range one.
    if (run.FramesPerSecond == 0)
        throw pictoreel::Error("Floating point division by zero");
    if (run.FramesPerSecond < minimumFramesPerSecond
        || run.FramesPerSecond > maximumFramesPerSecond)
        throw pictoreel::Error(QStringLiteral("A frame rate of %1 frames per second cannot be "
                                              "used: it must be from %2 to %3")
                                   .arg(run.FramesPerSecond)
                                   .arg(minimumFramesPerSecond)
                                   .arg(maximumFramesPerSecond)
                                   .toStdString());
}

} // namespace compose
