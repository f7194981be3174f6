/*
 * Turns the ways of choosing frames into lists of frame numbers, and a time into text for a file
 * name. Frames come from a frame step, a time step or an explicit list. The list takes two passes:
 * parseFrameList() checks only the notation, then framesAt() resolves the entries against the
 * clock and the range. Ranges include `first` and exclude `end`. Bad input ends in a
 * pictoreel::Error that names the option.
 */
#include "extract/frame_choice.h"

#include "imaging/error.h"

#include <QStringList>

#include <cmath>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw pictoreel::Error(message.toStdString());
}

QString notAnEntry(const QString &text)
{
    return QStringLiteral("--at: '%1' is neither a frame number nor a time (frames are whole "
                          "numbers; times look like 2.5s, 0:01.5 or 00:02:03.250)")
        .arg(text);
}

// "ss", "ss.fff": seconds of a time's last field, below 60 after a colon.
bool parseSeconds(const QString &text, double limit, double *seconds)
{
    if (text.isEmpty() || text.startsWith(u'.') || text.endsWith(u'.'))
        return false;
    for (const QChar c : text)
        if (!c.isDigit() && c != u'.')
            return false;
    bool ok = false;
    *seconds = text.toDouble(&ok);
    return ok && *seconds < limit;
}

// Reading into a double keeps a long row of digits from wrapping around, so callers can compare
// the value with a limit.
bool parseWhole(const QString &text, double *value)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

// "m:ss.f" or "h:mm:ss.fff".
bool parseClockTime(const QString &text, double *seconds)
{
    const QStringList fields = text.split(u':');
    if (fields.size() > 3)
        return false;
    double total = 0;
    // Each field is worth 60 of the next: "1:02:03.5" gives 1, then 62, then 62 * 60 + 3.5 =
    // 3723.5. The first field has no upper limit, so "90:00" is 5400 seconds.
    for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
        double value = 0;
        // Minutes after hours are below 60 too.
        if (!parseWhole(fields[i], &value) || (i > 0 && value >= 60))
            return false;
        total = total * 60 + value;
    }
    double last = 0;
    if (!parseSeconds(fields.back(), 60, &last))
        return false;
    *seconds = total * 60 + last;
    return true;
}

QString timeText(double seconds)
{
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 3);
}

} // namespace

std::vector<int> everyNthFrame(int first, int end, int n)
{
    if (n < 1)
        fail(QStringLiteral("--every: %1 is not a frame step; give 1 or more").arg(n));
    std::vector<int> frames;
    // The counter is wider than int, so adding a large step near the top of the int range can't
    // overflow. From 10 to 20 by 4 gives 10, 14 and 18.
    for (long long frame = first; frame < end; frame += n)
        frames.push_back(int(frame));
    return frames;
}

std::vector<int> framesEverySeconds(const FrameClock &clock, int first, int end, double seconds)
{
    // Written as a negation, the test also catches NaN, for which `seconds <= 0` would be false.
    // Infinity is refused because 0 times infinity, the first step, is NaN.
    if (!(seconds > 0) || !std::isfinite(seconds))
        fail(QStringLiteral("--every-seconds: %1 is not a time step; give a time above 0")
                 .arg(seconds));
    std::vector<int> frames;
    const double origin = clock.start(first);
    for (long long step = 0;; ++step) {
        // Multiplying by the step number instead of adding up keeps rounding errors from growing.
        // The loop ends only when frameAt() reaches one of the limits below.
        const int frame = clock.frameAt(origin + double(step) * seconds);
        if (frame >= end || frame >= clock.frameCount())
            break;
        // A step shorter than a frame hits the same frame repeatedly; it is kept once. At 25
        // frames per second, steps of 0.01 s hit the first frame four times.
        if (frames.empty() || frames.back() != frame)
            frames.push_back(frame);
    }
    return frames;
}

std::vector<FrameOrTime> parseFrameList(const QString &list)
{
    std::vector<FrameOrTime> entries;
    // Order and duplicates are kept. An empty item, as in "1,,2", is an error and is not skipped.
    for (const QString &item : list.split(u',')) {
        const QString text = item.trimmed();
        FrameOrTime entry;
        entry.text = text;
        bool ok = false;
        // The colon is looked for first, so "0:05s" is read as a clock time and refused for its
        // "s".
        if (text.contains(u':')) {
            entry.isTime = true;
            ok = parseClockTime(text, &entry.seconds);
        } else if (text.endsWith(u's')) {
            entry.isTime = true;
            ok = parseSeconds(text.chopped(1), INFINITY, &entry.seconds);
        } else {
            double frame = 0;
            ok = parseWhole(text, &frame) && frame <= 2147483647.0;
            entry.frame = int(frame);
        }
        if (!ok)
            fail(notAnEntry(text));
        entries.push_back(entry);
    }
    return entries;
}

std::vector<int> framesAt(const FrameClock &clock, int first, int end,
                          const std::vector<FrameOrTime> &list)
{
    std::vector<int> frames;
    for (const FrameOrTime &entry : list) {
        const int frame = entry.isTime ? clock.frameAt(entry.seconds) : entry.frame;
        // The video's end is checked before the range, so the message gives the true reason. With
        // 100 frames and the range 10 to 50, frame 120 is past the end, while 60 is reported as
        // outside frames 10 to 49.
        if (frame >= clock.frameCount()) {
            const QString length = entry.isTime
                ? timeText(clock.duration())
                : QStringLiteral("%1 frames").arg(clock.frameCount());
            fail(QStringLiteral("--at: %1 is past the end of the video (%2)")
                     .arg(entry.text, length));
        }
        if (frame < first || frame >= end)
            fail(QStringLiteral("--at: %1 lies outside the range, frames %2 to %3")
                     .arg(entry.text)
                     .arg(first)
                     .arg(end - 1));
        frames.push_back(frame);
    }
    return frames;
}

QString fileNameTime(double seconds)
{
    // Rounding to whole milliseconds before splitting lets the carry reach each field: 59.9996
    // gives 00-01-00.000. Negative times count as 0. Dashes replace colons, which Windows does not
    // allow in file names.
    const long long millis = std::llround(std::max(seconds, 0.0) * 1000);
    return QStringLiteral("%1-%2-%3.%4")
        .arg(millis / 3600000, 2, 10, QLatin1Char('0'))
        .arg(millis / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(millis / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(millis % 1000, 3, 10, QLatin1Char('0'));
}
