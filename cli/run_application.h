#pragma once

#include "compose/composition.h"

#include <QCoreApplication>
#include <QStringList>
#include <memory>

// The application object of a composition run. Qt tidies what its objects leave on the
// workers' threads only while one exists: without it, runs that read pictures through Qt on
// several threads corrupted the heap at exit. Captions are drawn with Qt's fonts, which need a
// QGuiApplication; the command line shows no window, so that one runs on the offscreen platform.
class RunApplication
{
public:
    explicit RunApplication(const compose::CompositionRun &run);

    // The captions whose font is missing and what draws them instead.
    const QStringList &captionNotes() const { return fontNotes; }

private:
    std::unique_ptr<QCoreApplication> application;
    QStringList fontNotes;
};
