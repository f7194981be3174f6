#pragma once

// A progress bar on standard error, drawn only when standard error is a terminal.
class ProgressBar
{
public:
    explicit ProgressBar(long total);
    ~ProgressBar();

    // `done` of the total steps are finished.
    void update(long done);

private:
    long total;
    int shownPercent = -1;
    bool enabled;
};
