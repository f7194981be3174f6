/*
 * Builds the status text for the list: listStatusText() adds up the counts and, at a supported
 * rate, appends the length worded by durationText().
 */
#include "app/list_status.h"

#include "compose/stream_timing.h"

QString durationText(double seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
    const long long minutes = static_cast<long long>(seconds / 60);
    // The seconds are padded to five characters: 63.5 gives "1 min 03.50 s".
    return QStringLiteral("%1 min %2 s")
        .arg(minutes)
        .arg(seconds - minutes * 60.0, 5, 'f', 2, QLatin1Char('0'));
}

QString listStatusText(std::span<const std::int32_t> counts, int framesPerSecond)
{
    std::int64_t frames = 0;
    // A negative count adds no frames and takes none from the others.
    for (const std::int32_t count : counts)
        frames += std::max(0, count);
    QString text
        = QStringLiteral("%1 %2, %3 %4")
              .arg(counts.size())
              .arg(counts.size() == 1 ? QStringLiteral("picture") : QStringLiteral("pictures"))
              .arg(frames)
              .arg(frames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
    if (framesPerSecond >= compose::minimumFramesPerSecond
        && framesPerSecond <= compose::maximumFramesPerSecond)
        text += QStringLiteral(", ")
            + durationText(double(frames) * compose::streamScale(framesPerSecond) / 1000.0);
    return text;
}
