#pragma once

#include <QApplication>

// The application object: every exception that an event handler does not catch ends in
// the error box instead of ending the program.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
