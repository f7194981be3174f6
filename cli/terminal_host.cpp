#include "cli/terminal_host.h"

#include "imaging/error_text.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>

namespace {

// The number of the signal that asked to stop, or 0. It outlives the host, so that the
// command can still end with the signal's exit code once the run has unwound.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void askToStop(int signal)
{
    stopSignal = signal;
}

} // namespace

TerminalHost::TerminalHost(bool showProgress, std::string unit)
    : showProgress(showProgress)
    , unit(std::move(unit))
{
    stopSignal = 0;
    struct sigaction action = {};
    action.sa_handler = askToStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

TerminalHost::~TerminalHost()
{
    progress.reset();
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

void TerminalHost::setProgressMaximum(int value)
{
    if (showProgress)
        progress.emplace(value, unit);
}

void TerminalHost::setProgressPosition(int position)
{
    if (progress)
        progress->update(position);
}

void TerminalHost::showMessage(const QString &text)
{
    std::cerr << text.toStdString() << '\n';
}

bool TerminalHost::cancelRequested()
{
    return stopSignal != 0;
}

void endCancelledRun(const QString &sentence)
{
    std::cerr << pictoreel::errorBoxText(sentence).toStdString() << '\n';
    throw CLI::RuntimeError(128 + int(stopSignal ? stopSignal : SIGINT));
}
