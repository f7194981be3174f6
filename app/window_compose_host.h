#pragma once

#include "compose/compose_host.h"

class QProgressBar;
class QWidget;

// What a composition run asks of the main window: the save dialog, the progress bar and the
// plain message box.
class WindowComposeHost : public compose::ComposeHost
{
public:
    WindowComposeHost(QWidget *window, QProgressBar *progressBar);

    std::optional<QString> chooseSaveFileName(const QString &title, const QString &filter) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void showMessage(const QString &text) override;

private:
    QWidget *window;
    QProgressBar *progressBar;
};
