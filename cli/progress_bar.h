#pragma once

#include <chrono>
#include <string>

// A progress line on standard error, drawn only when standard error is a terminal: the bar,
// the share done, the steps done of the total, their rate and the time left.
class ProgressBar
{
public:
    explicit ProgressBar(long total, std::string unit = "frames");
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // `done` of the total steps are finished.
    void update(long done);

private:
    using Clock = std::chrono::steady_clock;

    long total;
    std::string unit;
    bool enabled;
    Clock::time_point start = Clock::now();
    Clock::time_point shownAt;
    long shownDone = -1;
};
