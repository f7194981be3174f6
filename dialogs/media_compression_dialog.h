#pragma once

#include "compose/media_output.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class QPushButton;

// The video codec of an MP4, Matroska or WebM file: only what the container holds, its
// default first; the quality slider sets the codec's CRF (or its quantiser), with a speed
// preset and key-frame spacing where the codec has them.
class MediaCompressionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MediaCompressionDialog(media::Container container, QWidget *owner = nullptr);

    // The container's codec choice as the controls describe it.
    void applyTo(compose::MediaChoice &choice) const;

    QComboBox *Compressors;
    QSlider *Quality;
    QLabel *QualityValue;
    QComboBox *Preset;
    QCheckBox *KeyFrames;
    QSpinBox *KeyFrameEvery;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    const media::VideoCodec &chosenCodec() const;
    void codecChanged();

    std::vector<const media::VideoCodec *> codecs;
};

// The CRF that a quality of 0 to 100 stands for: 75 gives the codec's default, 100 half of
// it, 0 the codec's largest (for H.264: 51 to 20 to 10, as the AVI quality maps today).
int crfForQuality(const media::VideoCodec &codec, int quality);
