#pragma once

#include "compose/media_output.h"

#include <QString>
#include <optional>

namespace compose {

// Everything a composition run asks of whoever started it: the main window, the command
// line or a test. The run itself never opens a window.
//
// Errors that stop a run are thrown as pictoreel::Error after the run has cleaned up; the
// caller shows them in its error box. The compression choice goes through the provider of
// vfw::AVISaveOptions, not through this interface.
class ComposeHost
{
public:
    virtual ~ComposeHost() = default;

    // The save dialog: the given title and filter ("Save AVI File", "AVI Files|*.avi"), no
    // default extension, no overwrite question. Returns the chosen name as it was typed or
    // picked, or nothing when the user cancels.
    virtual std::optional<QString> chooseSaveFileName(const QString &title, const QString &filter)
        = 0;
    // The file type the user picked in the last save dialog: 1 for the filter's first.
    virtual int chosenFilterIndex() const { return 1; }
    // The video codec of a container beyond AVI: the window asks in its dialog, which keeps
    // the choice as it came when cancelled; the command line and tests have set it already.
    virtual void chooseMediaCompression(MediaChoice &choice) { (void)choice; }

    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;

    // A plain message box: caption "Pictoreel 3.0", one OK button, no icon, the text as it
    // is (no full stop added).
    virtual void showMessage(const QString &text) = 0;

    // Asked between frames, possibly from the run's worker thread: true ends the run as
    // cancelled, leaving no output behind.
    virtual bool cancelRequested() { return false; }
};

} // namespace compose
