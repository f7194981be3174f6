#pragma once

#include "fx/fx_picture_list.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <vector>

// Helpers that drive the effects dialog through its widgets.
namespace fxtest {

template <typename Widget> Widget *child(const QWidget *parent, const char *name)
{
    auto *widget = parent->findChild<Widget *>(name);
    if (!widget)
        throw std::runtime_error(std::string("no control named ") + name);
    return widget;
}

// The main window's picture list as the dialog sees it.
class FakePictureList : public fx::FxPictureList
{
public:
    struct Entry
    {
        QString name;
        QImage picture;
    };

    QString selectedEntryName() const override { return selected; }
    void appendEntry(const QString &name, const QImage &picture) override
    {
        added.push_back({name, picture});
    }

    QString selected = "sunset.jpg";
    std::vector<Entry> added;
};

// Answers every message box that opens while it lives, keeping their texts.
class MessageBoxAnswerer
{
public:
    MessageBoxAnswerer()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts.push_back(box->text());
                box->accept();
            }
        });
        timer_.start(5);
    }

    std::vector<QString> texts;

private:
    QTimer timer_;
};

// Runs `steps` on the modal dialog of type Dialog once it is up.
template <typename Dialog> void whenModal(std::function<void(Dialog *)> steps)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, steps] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            steps(dialog);
        }
    });
    timer->start();
}

} // namespace fxtest
