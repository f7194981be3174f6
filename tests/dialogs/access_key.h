#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Presses Alt+letter in the window as a user would; the widget that has the focus then.
inline QWidget *focusAfterAccessKey(QWidget *window, Qt::Key letter)
{
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, letter, Qt::AltModifier);
    return QApplication::focusWidget();
}
