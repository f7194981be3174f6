/*
 * Shows a message in a modal critical box and returns once it is dismissed.
 */
#include "app/error_box.h"

#include <QMessageBox>

void showErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(applicationTitle),
                    errorBoxText(message), QMessageBox::Ok, parent);
    box.exec();
}
