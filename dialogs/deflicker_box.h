#pragma once

#include "compose/avi_settings.h"

#include <QCheckBox>

// "Deflicker photos" in the properties dialog: evens out exposure steps between frames.
// A strength set elsewhere (the command line, a show file) is kept while the box stays
// checked; checking it anew means in full.
class DeflickerBox : public QCheckBox
{
    Q_OBJECT

public:
    DeflickerBox();

    void load(const compose::ProprietesAvi &settings);
    void store(compose::ProprietesAvi &settings) const;

private:
    double loadedStrength = 0;
};
