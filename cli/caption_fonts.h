#pragma once

#include "compose/composition.h"

#include <QGuiApplication>
#include <QStringList>
#include <memory>

// Captions are drawn with Qt's fonts, which need a QGuiApplication. The command line shows no
// window, so it starts one on the offscreen platform, only for a show with captions.
class CaptionFonts
{
public:
    explicit CaptionFonts(const compose::CompositionRun &run);

    // The captions whose font is missing and what draws them instead.
    const QStringList &notes() const { return fontNotes; }

private:
    std::unique_ptr<QGuiApplication> application;
    QStringList fontNotes;
};
