#include "cli/progress_bar.h"

#include <cstdio>
#include <unistd.h>

namespace {
constexpr int barWidth = 40;
}

ProgressBar::ProgressBar(long total)
    : total(total > 0 ? total : 1)
    , enabled(isatty(STDERR_FILENO) != 0)
{
    update(0);
}

ProgressBar::~ProgressBar()
{
    if (enabled && shownPercent >= 0)
        std::fputc('\n', stderr);
}

void ProgressBar::update(long done)
{
    const int percent = int(done * 100 / total);
    if (!enabled || percent == shownPercent)
        return;
    shownPercent = percent;
    const int filled = percent * barWidth / 100;
    char bar[barWidth + 1];
    for (int i = 0; i < barWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[barWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%", bar, percent);
    std::fflush(stderr);
}
