#pragma once

#include "fx/fx_picture_list.h"

#include <QWidget>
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

} // namespace fxtest
