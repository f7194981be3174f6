// "Create AVI": the composition run with this window's dialogs, progress bar and Cancel
// button, and what the status bar says afterwards.
#include "app/form1.h"
#include "app/list_status.h"
#include "app/preview_image.h"
#include "app/window_compose_host.h"
#include "ui/message_box.h"

#include "compose/composition.h"
#include "compose/run_counts.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolBar>
#include <array>

namespace {

// While a run goes, the window answers only its Cancel button: the controls, menus and
// shortcuts that could change the list or the settings under the run take no input, and the
// preview, left enabled so that it stays as it was, opens no pop-up menu. What was enabled
// before is enabled again afterwards.
class RunLock
{
public:
    explicit RunLock(TForm1 &window)
        : window(window)
    {
        for (QWidget *area : std::initializer_list<QWidget *> {window.ToolBar1, window.ToolBar2,
                                                               window.ListBox1, window.menuBar()})
            disable(area);
        for (QAction *action : window.findChildren<QAction *>())
            disable(action);
        for (QShortcut *shortcut : window.findChildren<QShortcut *>())
            disable(shortcut);
        for (QWidget *preview : previewWidgets())
            preview->setContextMenuPolicy(Qt::NoContextMenu);
        window.setAcceptDrops(false);
        window.Btn_Cancel->setEnabled(true);
        window.Btn_Cancel->show();
        window.Btn_Cancel->setFocus();
    }

    ~RunLock()
    {
        window.Btn_Cancel->hide();
        window.setAcceptDrops(true);
        for (QWidget *preview : previewWidgets())
            preview->setContextMenuPolicy(Qt::CustomContextMenu);
        for (const QPointer<QObject> &object : disabled)
            if (object)
                object->setProperty("enabled", true);
    }

    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

private:
    template <typename Object> void disable(Object *object)
    {
        if (!object->isEnabled())
            return;
        object->setEnabled(false);
        disabled.emplace_back(object);
    }

    std::array<QWidget *, 2> previewWidgets() const { return {window.ScrollBox1, window.Image1}; }

    TForm1 &window;
    std::vector<QPointer<QObject>> disabled;
};

QString summaryText(const compose::RunSummary &summary)
{
    return QStringLiteral("Wrote %1: %2 frames, %3, %4")
        .arg(QFileInfo(summary.OutputFileName).fileName())
        .arg(summary.frameCount)
        .arg(durationText(summary.seconds),
             QLocale::c().formattedDataSize(summary.fileBytes, 1, QLocale::DataSizeSIFormat));
}

} // namespace

void TForm1::Btn_CreateClick()
{
    if (runningHost)
        return;
    WindowComposeHost host(this, ProgressBar1);
    RunStatus->clear();
    RunStatus->setToolTip(QString());
    std::optional<QString> failure;
    {
        const RunLock lock(*this);
        runningHost = &host;
        try {
            const std::optional<compose::RunSummary> summary = compose::BuildFrameList(
                pictureList,
                compose::countsForRun(pictureList.RepetitionCounts(), proprietes_AVI, false,
                                      pictureList.animationGroups()),
                proprietes_AVI, host, pictureList.OwnShows());
            if (summary) {
                RunStatus->setText(summaryText(*summary));
                QString tip = QDir::toNativeSeparators(summary->OutputFileName);
                for (const std::string &note : summary->soundNotes)
                    tip += QStringLiteral("\nSound: ") + QString::fromStdString(note);
                for (const QString &note : summary->notes)
                    tip += QStringLiteral("\nNote: ") + note;
                RunStatus->setToolTip(tip);
            }
        } catch (const compose::RunCancelled &cancelled) {
            RunStatus->setText(QString::fromStdString(cancelled.what()));
        } catch (const std::exception &error) {
            failure = QString::fromStdString(error.what());
        }
        runningHost = nullptr;
    }
    // Reported once the window takes input again.
    if (failure)
        ui::showErrorBox(this, *failure);
    if (std::exchange(closeAfterRun, false))
        close();
}

void TForm1::Btn_CancelClick()
{
    if (!runningHost)
        return;
    runningHost->requestCancel();
    // Pressed once is enough: the run ends at its next frame.
    Btn_Cancel->setEnabled(false);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing during a run cancels it; the window closes when the run has ended.
    if (runningHost) {
        closeAfterRun = true;
        Btn_CancelClick();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
