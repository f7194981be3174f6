#pragma once

#include "cli/progress_bar.h"
#include "compose/compose_host.h"

#include <QString>
#include <csignal>
#include <optional>
#include <string>

// The terminal's side of a long run: the progress line on stderr, messages as lines, and
// Ctrl+C and SIGTERM caught for the host's lifetime, so that the run ends cleanly between
// frames instead of being killed halfway through a file. One host at a time.
class TerminalHost : public compose::ComposeHost
{
public:
    explicit TerminalHost(bool showProgress, std::string unit = "frames");
    ~TerminalHost() override;
    TerminalHost(const TerminalHost &) = delete;
    TerminalHost &operator=(const TerminalHost &) = delete;

    // The command line names its output itself and never asks.
    std::optional<QString> chooseSaveFileName(const QString &, const QString &) override
    {
        return std::nullopt;
    }

    void setProgressMaximum(int value) override;
    void setProgressPosition(int position) override;
    void endProgress() { progress.reset(); }

    void showMessage(const QString &text) override;

    // True once Ctrl+C or SIGTERM came.
    bool cancelRequested() override;

private:
    bool showProgress;
    std::string unit;
    std::optional<ProgressBar> progress;
    struct sigaction previousInterrupt = {};
    struct sigaction previousTerminate = {};
};

// Ends a command whose run was cancelled: prints its sentence as the error box words it, without
// the prefix of a failure, and throws CLI::RuntimeError with the exit code a shell gives a
// process ended by the signal that stopped it (130 for Ctrl+C, 143 for SIGTERM).
[[noreturn]] void endCancelledRun(const QString &sentence);
