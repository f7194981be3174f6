/*
 * Answers modal dialogs from an event filter installed on the application. When a modal window is
 * shown it is matched with the front of the expected queue and moved to the shown list; a queued
 * call then runs its answer once it is the active modal window. A window still visible after its
 * answer waits in the closing list for its hide event. Such steps restart a single-shot deadline,
 * and if it runs out the test fails and the open modal dialogs are rejected. All is answered when
 * the three lists are empty.
 */
#include "tests/support/dialog_answers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QShowEvent>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The object in charge, kept only to notice a second one created while the first is alive.
DialogAnswers *current = nullptr;

// Gives the class and title, such as QMessageBox "Surprise". It is stored as text when the window
// is shown, because the window may be gone by the time a failure is reported.
QString nameOf(const QWidget *window)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(window->metaObject()->className(), window->windowTitle());
}

// Rejecting a dialog makes its exec() return Rejected. Other modal widgets have no result and can
// only be closed.
void reject(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

} // namespace

DialogAnswers::DialogAnswers(std::chrono::milliseconds deadline)
    : deadline(deadline)
{
    EXPECT_EQ(current, nullptr) << "one DialogAnswers at a time";
    current = this;
    deadlineTimer.setSingleShot(true);
    deadlineTimer.setInterval(deadline);
    connect(&deadlineTimer, &QTimer::timeout, this, &DialogAnswers::giveUp);
    // On the application object the filter sees the events of all widgets, so dialogs need no
    // registration, but eventFilter has to sort out the few that matter.
    qApp->installEventFilter(this);
}

DialogAnswers::~DialogAnswers()
{
    qApp->removeEventFilter(this);
    // A second object may have taken over, and its entry must not be cleared by the first.
    if (current == this)
        current = nullptr;
    // The deadline has already failed the test and named the dialog at fault, so leftovers would
    // only blur that message.
    if (givenUp)
        return;
    for (const Expected &next : expected)
        ADD_FAILURE() << "a " << next.type->className() << " was expected but never shown";
    // Entries without an action are unexpected dialogs, which were reported when they were shown.
    for (const Shown &open : shown)
        if (open.action)
            ADD_FAILURE() << open.name.toStdString() << " was shown but never answered";
    for (const Shown &open : closing)
        ADD_FAILURE() << open.name.toStdString() << " stayed open after its answer";
}

DialogAnswers &DialogAnswers::expectWindow(const QMetaObject &type,
                                           std::function<void(QWidget *)> answer)
{
    // Keeping the address is fine because expect() passes a static meta object, which lives as
    // long as the program.
    expected.push_back({&type, std::move(answer)});
    // The deadline counts from the first time events are handled: what the test does before it
    // starts the code that shows the dialog does not count.
    QMetaObject::invokeMethod(this, &DialogAnswers::progress, Qt::QueuedConnection);
    return *this;
}

DialogAnswers &DialogAnswers::chooseFile(const QString &path)
{
    return chooseFiles({path});
}

DialogAnswers &DialogAnswers::chooseFiles(const QStringList &paths)
{
    // The paths are copied into the answer, which may run long after this call has returned.
    return expect<QFileDialog>([paths](QFileDialog *dialog) { acceptFiles(dialog, paths); });
}

DialogAnswers &DialogAnswers::expectMessageBox(QString *text, QMessageBox::StandardButton button)
{
    // The text pointer is kept until the box is answered, so the caller's string must live that
    // long.
    return expect<QMessageBox>([text, button](QMessageBox *box) {
        if (text)
            *text = box->text();
        // Null when the box has no such button. The box is then rejected, since otherwise its
        // exec() would keep the test waiting.
        QAbstractButton *pressed = box->button(button);
        if (!pressed) {
            ADD_FAILURE() << "the message box \"" << box->text().toStdString()
                          << "\" has no button " << int(button);
            box->reject();
            return;
        }
        pressed->click();
    });
}

bool DialogAnswers::answered() const
{
    return expected.empty() && shown.empty() && closing.empty();
}

bool DialogAnswers::waitUntilAnswered()
{
    // Restarts the deadline, so the wait gets its full time however long ago the answers were
    // given.
    progress();
    // The deadline ends the wait; the limit here only guards against a deadline that cannot
    // fire.
    const int limit = int(deadline.count()) * int(2 + expected.size() + shown.size());
    (void)QTest::qWaitFor([this] { return answered() || givenUp; }, limit);
    return answered() && !givenUp;
}

bool DialogAnswers::eventFilter(QObject *watched, QEvent *event)
{
    // Spontaneous events come from the window system, for example when a window is minimised, and
    // do not mean that the program opened or closed a dialog.
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || event->spontaneous())
        return false;
    auto *window = qobject_cast<QWidget *>(watched);
    if (!window || !window->isWindow() || !window->isModal())
        return false;
    if (event->type() == QEvent::Show) {
        modalShown(window);
    } else {
        const auto closed
            = std::remove_if(closing.begin(), closing.end(),
                             [window](const Shown &open) { return open.window == window; });
        // Only the hiding of an answered window counts here. One hidden before its answer is found
        // and reported by actOnActiveModal.
        if (closed != closing.end()) {
            closing.erase(closed, closing.end());
            progress();
        }
    }
    // Whichever window is the active modal one now may have its answer waiting.
    scheduleAction();
    // The event is only watched, so the dialog still has to receive it.
    return false;
}

void DialogAnswers::modalShown(QWidget *window)
{
    // A dialog shown from another's show event is on screen (and running) before that one is;
    // its window becoming visible is when the outer one can be answered.
    if (QWindow *handle = window->windowHandle())
        connect(handle, &QWindow::visibleChanged, this, &DialogAnswers::scheduleAction,
                Qt::UniqueConnection);
    const QString name = nameOf(window);
    if (givenUp) {
        // An empty action stands for rejection, carried out once the window is the active modal
        // one.
        shown.push_back({window, name, {}});
        return;
    }
    // The cast accepts the expected class and those derived from it. On a mismatch the expected
    // entry stays in the queue, so a surprise dialog does not use up the answer meant for another.
    if (expected.empty() || !expected.front().type->cast(window)) {
        ADD_FAILURE() << "unexpected modal dialog " << name.toStdString() << " while waiting for "
                      << (expected.empty() ? "none" : expected.front().type->className())
                      << "; it is rejected";
        shown.push_back({window, name, {}});
        return;
    }
    shown.push_back({window, name, std::move(expected.front().answer)});
    expected.pop_front();
    progress();
}

// Several shows and hides in a row share one queued call. Queuing lets the dialog finish showing
// first, so that its answer runs from an event loop and not from inside the show event.
void DialogAnswers::scheduleAction()
{
    if (actionScheduled)
        return;
    actionScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before acting, because an answer may run a nested event loop whose dialogs
            // need calls of their own.
            actionScheduled = false;
            actOnActiveModal();
        },
        Qt::QueuedConnection);
}

void DialogAnswers::actOnActiveModal()
{
    // Dialogs closed by the code before they were answered leave the list.
    for (auto open = shown.begin(); open != shown.end();) {
        // The guarded pointer turns null when the window is destroyed, so deleted and hidden
        // dialogs are both dropped here.
        if (open->window && open->window->isVisible()) {
            ++open;
            continue;
        }
        if (open->action && !givenUp)
            ADD_FAILURE() << open->name.toStdString() << " closed before it was answered";
        open = shown.erase(open);
        progress();
    }
    QWidget *active = QApplication::activeModalWidget();
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [active](const Shown &open) { return open.window == active; });
    // The active window may be one that was already answered. Nothing is lost, as the next show or
    // hide schedules another look.
    if (!active || found == shown.end())
        return;
    // Taken out first: the answer may open (and answer) further dialogs.
    const Shown open = *found;
    // The entry was copied because a nested dialog changes this list while the answer runs, which
    // would leave the iterator dangling.
    shown.erase(found);
    if (!open.action) {
        reject(active);
        progress();
        return;
    }
    // By the time this returns, nested dialogs may have come and gone and the deadline may have
    // passed, so the state is read afresh below.
    open.action(active);
    if (open.window && open.window->isVisible()) {
        if (givenUp) {
            // Answered while the deadline passed: rejected like every other open dialog.
            shown.push_back({open.window, open.name, {}});
            scheduleAction();
        } else {
            closing.push_back(open);
        }
    }
    progress();
}

void DialogAnswers::progress()
{
    // After giving up, the timer measures how long the rejections take, and progress must not stop
    // or restart it.
    if (givenUp)
        return;
    if (answered())
        deadlineTimer.stop();
    else
        deadlineTimer.start();
}

// Looks at the furthest stage first: answered but open, then shown but not active, then not shown.
// If none fits, only rejected surprises are left.
QString DialogAnswers::waitedFor() const
{
    const QString within = QStringLiteral(" within %1 ms").arg(deadline.count());
    if (!closing.empty())
        return closing.front().name + QStringLiteral(" was answered but did not close") + within;
    for (const Shown &open : shown)
        if (open.action)
            return open.name
                + QStringLiteral(" was shown but did not become the active modal window") + within;
    if (!expected.empty())
        return QStringLiteral("no %1 was shown").arg(expected.front().type->className()) + within;
    return QStringLiteral("unexpected dialogs did not close") + within;
}

// Runs at each timeout. The first one reports the failure, turns all pending answers into
// rejections and starts the timer again; a later one finds dialogs that survived this and closes
// them directly.
void DialogAnswers::giveUp()
{
    if (!givenUp) {
        givenUp = true;
        // Must come before the lists are cleared, since waitedFor builds its message from them.
        ADD_FAILURE() << waitedFor().toStdString() << "; every open modal dialog is rejected";
        expected.clear();
        closing.clear();
        for (Shown &open : shown)
            open.action = {};
        // The innermost first, each from its own event loop, as the user would close them.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            // Adds windows that are in no list now: those that were in the closing list, and those
            // whose answer is still running.
            if (window->isVisible() && window->isModal()
                && std::none_of(shown.begin(), shown.end(),
                                [window](const Shown &open) { return open.window == window; }))
                shown.push_back({window, nameOf(window), {}});
        }
        // Rejects just the active window. Its hide event schedules the next call, which works
        // outwards through the dialogs below it.
        scheduleAction();
        deadlineTimer.start();
        return;
    }
    // A dialog that ignored being rejected: closed outright.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal())
            reject(window);
}

void acceptFiles(QFileDialog *dialog, const QStringList &paths)
{
    // The object name of the field in Qt's own file dialog; without that field there is nothing to
    // type into.
    auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (paths.isEmpty() || !nameField) {
        ADD_FAILURE() << "no file to choose, or a file dialog without its name field";
        dialog->reject();
        return;
    }
    QStringList wanted;
    for (const QString &path : paths) {
        QString absolute = QFileInfo(path).absoluteFilePath();
        // A saving dialog adds its default suffix itself. With the suffix "avi", typing "movie"
        // must select "movie.avi", so the suffix goes into the wanted path but not into the typed
        // text.
        if (!dialog->defaultSuffix().isEmpty() && !QFileInfo(path).fileName().contains(u'.'))
            absolute += u'.' + dialog->defaultSuffix();
        wanted.append(absolute);
    }
    if (paths.size() == 1) {
        nameField->setText(QFileInfo(paths.front()).absoluteFilePath());
    } else {
        // The folder of the first path serves for all. A file from another folder is looked up by
        // its bare name in this one, and the check below then reports the difference.
        const QString folder = QFileInfo(paths.front()).absolutePath();
        QStringList quoted;
        for (const QString &path : paths)
            quoted.append(u'"' + QFileInfo(path).fileName() + u'"');
        dialog->setDirectory(folder);
        nameField->setText(quoted.join(u' '));
    }
    const QStringList selected = dialog->selectedFiles();
    if (selected != wanted) {
        ADD_FAILURE() << "the file dialog \"" << dialog->windowTitle().toStdString() << "\" holds "
                      << selected.join(u' ').toStdString() << " instead of "
                      << wanted.join(u' ').toStdString();
        dialog->reject();
        return;
    }
    // QFileDialog makes accept() protected while QDialog has it public. The call is virtual, so
    // the file dialog's own version still runs.
    static_cast<QDialog *>(dialog)->accept();
}
