#pragma once

#include "compose/avi_settings.h"

#include <QGroupBox>

class QComboBox;
class QDoubleSpinBox;

// The properties dialog's "Motion and transitions" group: how every picture moves and passes
// to the next.
class MotionSettings : public QGroupBox
{
    Q_OBJECT

public:
    explicit MotionSettings(QWidget *parent = nullptr);

    void load(const compose::ProprietesAvi &settings);
    void store(compose::ProprietesAvi &settings) const;

    QComboBox *MotionChoice;
    QDoubleSpinBox *MotionStrength;
    QComboBox *TransitionChoice;
    QDoubleSpinBox *TransitionSeconds;
};
