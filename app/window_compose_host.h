#pragma once

#include "compose/compose_host.h"

#include <QElapsedTimer>
#include <atomic>

class QProgressBar;
class QWidget;

// What a composition run asks of the main window: the save dialog, the progress bar, the
// plain message box and whether the user cancelled. The window keeps repainting while the run
// reports its progress.
class WindowComposeHost : public compose::ComposeHost
{
public:
    WindowComposeHost(QWidget *window, QProgressBar *progressBar);

    std::optional<QString> chooseSaveFileName(const QString &title, const QString &filter) override;
    int chosenFilterIndex() const override { return filterIndex; }
    void chooseMediaCompression(compose::MediaChoice &choice) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void showMessage(const QString &text) override;
    bool cancelRequested() override { return cancelled; }

    void requestCancel() { cancelled = true; }

private:
    QWidget *window;
    QProgressBar *progressBar;
    std::atomic<bool> cancelled {false};
    QElapsedTimer sinceEvents;
    int filterIndex = 1;
};
