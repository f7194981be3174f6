#pragma once

#include <QImage>
#include <QString>

namespace fx {

// What the effects dialog needs of the main window's picture list for "Add".
class FxPictureList
{
public:
    virtual ~FxPictureList() = default;

    // Name of the entry selected in the main window (empty when none is).
    virtual QString selectedEntryName() const = 0;

    // Appends a new entry at the end of the list with the repetition count 1.
    virtual void appendEntry(const QString &name, const QImage &picture) = 0;
};

} // namespace fx
