#pragma once

class QString;
class QWidget;

namespace fx {

// The application's error box: critical icon, one OK button, caption "Pictoreel 3.0", and a
// full stop added when the text's last character sorts after '.'.
void showErrorBox(QWidget *parent, const QString &text);

// A plain message box with the text as it stands.
void showMessage(QWidget *parent, const QString &text);

} // namespace fx
