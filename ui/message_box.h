#pragma once

class QString;
class QWidget;

namespace ui {

// The application's title: the main window's caption and every message box's caption.
inline constexpr const char *applicationTitle = "Pictoreel 3.0";

// The application's error box: critical icon, one OK button, the application's caption, and a
// full stop added when the text's last character sorts after '.'.
void showErrorBox(QWidget *parent, const QString &message);

// A plain message box: no icon, one OK button, the application's caption, the text as it
// stands.
void showMessage(QWidget *parent, const QString &text);

} // namespace ui
