/*
 * Shows the application's modal message boxes: both public calls go through showBox and differ in
 * icon, object name and whether errorBoxText reworks the text first.
 */
#include "ui/message_box.h"

#include "imaging/error_text.h"

#include <QMessageBox>

namespace ui {
namespace {

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text, const char *name)
{
    QMessageBox box(icon, QString::fromLatin1(applicationTitle), text, QMessageBox::Ok, parent);
    box.setObjectName(QLatin1String(name));
    // exec() blocks until the box is closed, so the box can live on the stack.
    box.exec();
}

} // namespace

void showErrorBox(QWidget *parent, const QString &message)
{
    showBox(parent, QMessageBox::Critical, pictoreel::errorBoxText(message), "ErrorBox");
}

void showMessage(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::NoIcon, text, "MessageBox");
}

} // namespace ui
