/*
 * Sets the application's identity and puts a catch around Qt's event delivery. An exception from a
 * handler surfaces in notify, which turns it into a message and shows it, so the event loop goes
 * on.
 */
#include "app/application.h"

#include "ui/message_box.h"

#include <exception>
#include <new>

namespace {

QString failureText(const std::exception &failure)
{
    if (dynamic_cast<const std::bad_alloc *>(&failure))
        return QStringLiteral("Out of memory");
    return QString::fromStdString(failure.what());
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Pictoreel"));
    setApplicationVersion(QStringLiteral("3.0"));
    setApplicationDisplayName(QString::fromLatin1(ui::applicationTitle));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &failure) {
        // An open modal dialog comes first, so the box appears above it.
        QWidget *parent = activeModalWidget() ? activeModalWidget() : activeWindow();
        ui::showErrorBox(parent, failureText(failure));
    }
    return false;
}
