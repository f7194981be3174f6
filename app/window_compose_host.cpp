/*
 * Carries a composition run's questions and progress to the user through modal dialogs, a message
 * box and a progress bar. The run calls in and waits for each answer. Progress reports also let
 * the event loop turn, which is how a cancel request can arrive while the run is still busy.
 */
#include "app/window_compose_host.h"

#include "dialogs/file_filter.h"
#include "dialogs/media_compression_dialog.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QFileDialog>
#include <QProgressBar>

WindowComposeHost::WindowComposeHost(QWidget *window, QProgressBar *progressBar)
    : window(window)
    , progressBar(progressBar)
{
    // The timer must be running before the first progress report reads its elapsed time.
    sinceEvents.start();
}

std::optional<QString> WindowComposeHost::chooseSaveFileName(const QString &title,
                                                             const QString &filter)
{
    QFileDialog dialog(window, title);
    dialog.setObjectName(QStringLiteral("SaveAviDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // ".avi" is appended to the chosen name, so the chosen name itself is never overwritten.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = dialogs::nameFiltersFrom(filter);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Counted from 1: the second filter gives 2, and a name not found gives 0. A cancelled dialog
    // leaves the earlier index.
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().first();
}

void WindowComposeHost::chooseMediaCompression(compose::MediaChoice &choice)
{
    MediaCompressionDialog dialog(choice.container, window);
    if (dialog.exec() == QDialog::Accepted)
        dialog.applyTo(choice);
}

void WindowComposeHost::setProgressMaximum(int maximum)
{
    progressBar->setMaximum(maximum);
}

void WindowComposeHost::setProgressPosition(int position)
{
    progressBar->setValue(position);
    // Often enough to repaint and to see Cancel, seldom enough to cost nothing per frame.
    if (sinceEvents.elapsed() >= 40) {
        QApplication::processEvents();
        // Restarted after the events, so time spent handling them does not count towards the next
        // 40 ms.
        sinceEvents.restart();
    }
}

void WindowComposeHost::showMessage(const QString &text)
{
    ui::showMessage(window, text);
}
