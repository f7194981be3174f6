/*
 * Shows modal message boxes with a shared caption and an OK button; each call returns once its box
 * is closed.
 */
#include "fx/error_box.h"

#include "imaging/error_text.h"

#include <QMessageBox>

namespace fx {

namespace {
const char *const kCaption = "Pictoreel 3.0";
}

void showErrorBox(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, kCaption, pictoreel::errorBoxText(text), QMessageBox::Ok,
                    parent);
    // The object name sets this box apart from the plain one.
    box.setObjectName("ErrorBox");
    box.exec();
}

void showMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, kCaption, text, QMessageBox::Ok, parent);
    box.setObjectName("MessageBox");
    box.exec();
}

} // namespace fx
