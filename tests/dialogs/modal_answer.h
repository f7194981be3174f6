#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Answers the next modal window of type Window as a user would: polls until one is the
// active modal widget and hands it to answer. A window that never comes fails the test,
// and whatever modal window is open then is closed so that the test does not hang.
template <typename Window>
void whenModal(std::function<void(Window *)> answer, int timeoutMs = 5000)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer, timeoutMs] {
        QWidget *active = QApplication::activeModalWidget();
        if (auto *window = qobject_cast<Window *>(active); window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(window);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << Window::staticMetaObject.className() << " came up";
            if (auto *dialog = qobject_cast<QDialog *>(active))
                dialog->reject();
        }
    });
    timer->start();
}
