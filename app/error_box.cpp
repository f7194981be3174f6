#include "app/error_box.h"

#include <QMessageBox>

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(applicationTitle),
                    errorBoxText(message), QMessageBox::Ok, parent);
    box.exec();
}
