#include "dialogs/deflicker_box.h"

DeflickerBox::DeflickerBox()
    : QCheckBox(QStringLiteral("Deflicker photos (even out exposure steps)"))
{
    setObjectName(QStringLiteral("Deflicker"));
    setToolTip(QStringLiteral("Each frame's brightness is brought to the average of its "
                              "neighbours': a timelapse stops flickering, a sunset stays."));
}

void DeflickerBox::load(const compose::ProprietesAvi &settings)
{
    loadedStrength = settings.Deflicker;
    setChecked(settings.Deflicker > 0);
}

void DeflickerBox::store(compose::ProprietesAvi &settings) const
{
    settings.Deflicker = !isChecked() ? 0.0 : loadedStrength > 0 ? loadedStrength : 1.0;
}
