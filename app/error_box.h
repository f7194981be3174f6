#pragma once

#include "imaging/error_text.h"

#include <QString>

class QWidget;

// The application's title: the main window's caption and every error box's caption.
inline constexpr const char *applicationTitle = "Pictoreel 3.0";

using pictoreel::errorBoxText;

// The application's error box: critical icon, one OK button, caption "Pictoreel 3.0".
void showErrorBox(QWidget *parent, const QString &message);
