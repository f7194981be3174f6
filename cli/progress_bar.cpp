/*
 * Draws a progress line that rewrites itself in place, with update deciding whether a redraw is
 * due.
 */
#include "cli/progress_bar.h"

#include <cstdio>
#include <unistd.h>

namespace {
constexpr int barWidth = 30;
// Redrawn at most this often, and when the last step is done.
constexpr std::chrono::milliseconds redrawEvery(200);
} // namespace

// A total of at least 1 keeps the divisions in update valid.
ProgressBar::ProgressBar(long total, std::string unit)
    : total(total > 0 ? total : 1)
    , unit(std::move(unit))
    , enabled(isatty(STDERR_FILENO) != 0)
{
    update(0);
}

ProgressBar::~ProgressBar()
{
    // Ends the line, so later output starts on a fresh one.
    if (enabled && shownDone >= 0)
        std::fputc('\n', stderr);
}

void ProgressBar::update(long done)
{
    if (!enabled || done == shownDone)
        return;
    const Clock::time_point now = Clock::now();
    // The first draw and the final step skip the time limit, so the line appears at once and ends
    // complete.
    if (shownDone >= 0 && done < total && now - shownAt < redrawEvery)
        return;
    shownAt = now;
    shownDone = done;
    const int percent = int(done * 100 / total);
    // Rounds down: 50 of 200 steps fill 7 of the 30 cells.
    const int filled = int(done * barWidth / total);
    char bar[barWidth + 1];
    for (int i = 0; i < barWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[barWidth] = '\0';
    const double seconds = std::chrono::duration<double>(now - start).count();
    const double rate = seconds > 0 ? double(done) / seconds : 0;
    std::fprintf(stderr, "\r[%s] %3d%% %ld/%ld %s", bar, percent, done, total, unit.c_str());
    // With no steps done there is no rate to divide by, so the estimate is left out.
    if (rate > 0) {
        const long left = long(double(total - done) / rate + 0.5);
        std::fprintf(stderr, ", %.1f %s/s, %ld:%02ld left", rate, unit.c_str(), left / 60,
                     left % 60);
    }
    std::fputs("\033[K", stderr); // clears what a longer line left
    std::fflush(stderr);
}
