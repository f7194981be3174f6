#pragma once

#include <QString>

class QWidget;

// The application's title: the main window's caption and every error box's caption.
inline constexpr const char *applicationTitle = "Pictoreel 3.0";

// The text an error box shows for a failure message: a full stop is added when the last
// character sorts after "." (letters and digits get one; ".", "!", ")" and a space do not).
QString errorBoxText(const QString &message);

// The application's error box: critical icon, one OK button, caption "Pictoreel 3.0".
void showErrorBox(QWidget *parent, const QString &message);
