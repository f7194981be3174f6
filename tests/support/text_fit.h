#pragma once

#include <QStringList>

class QWidget;

// The captions of a window's shown labels, buttons and check boxes that are wider than the
// room their control gives them, each as `name "caption" needs N, has M`, and the controls
// that lie over one another (`A and B overlap`). Empty when every caption shows whole. An
// "&" access-key mark takes no room.
QStringList cutOffTexts(const QWidget *window);
