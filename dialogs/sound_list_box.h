#pragma once

#include "compose/avi_settings.h"

#include <QGroupBox>

class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;

// The sound files played after the wave file, in order, and how the whole sound meets the
// end of the video: kept, cut or looped, faded in and out.
class SoundListBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit SoundListBox(QWidget *parent = nullptr);

    void load(const compose::ProprietesAvi &settings);
    void store(compose::ProprietesAvi &settings) const;

    QListWidget *SoundList;
    QPushButton *SoundAdd;
    QPushButton *SoundRemove;
    QPushButton *SoundUp;
    QPushButton *SoundDown;
    QComboBox *SoundEnd; // the container's default, keep, cut or loop
    QDoubleSpinBox *FadeIn; // seconds
    QDoubleSpinBox *FadeOut;

private:
    void addFiles();
    void moveCurrent(int step);
    void updateButtons();
};
