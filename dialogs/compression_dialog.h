#pragma once

#include "vfw/codecs.h"

#include <QDialog>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

// The video compression choice: the compressors that the AVI services offer, with quality,
// key frame distance and data rate where the chosen compressor takes them. Every showing
// starts afresh; nothing of an earlier choice is remembered.
class CompressionDialog : public QDialog
{
    Q_OBJECT

public:
    // The frames to be compressed: a compressor that cannot take them is shown disabled, with
    // the reason.
    struct Frame
    {
        int width;
        int height;
        int pixelBits;
    };

    // flags: ICMF_CHOOSE_KEYFRAME and ICMF_CHOOSE_DATARATE offer those two choices.
    explicit CompressionDialog(unsigned flags, QWidget *owner = nullptr,
                               std::optional<Frame> frame = std::nullopt);

    // The options that the controls describe.
    vfw::AVICOMPRESSOPTIONS chosenOptions() const;

    QComboBox *Compressors;
    QLabel *QualityValue;
    QSlider *Quality;
    QCheckBox *KeyFrames;
    QSpinBox *KeyFrameEvery;
    QCheckBox *DataRate;
    QSpinBox *BytesPerSecond; // in KB per second
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void createControls(const std::optional<Frame> &frame);
    void connectControls();
    void updateEnabledStates();
    const vfw::CodecInfo &chosenCodec() const;
    bool offers(unsigned choice) const { return offeredChoices & choice; }

    std::vector<vfw::CodecInfo> codecs;
    unsigned offeredChoices;
};

// Answers the AVI services' compression question with the dialog above.
class DialogCompressionProvider : public vfw::CompressionProvider
{
public:
    bool chooseOptions(vfw::PAVISTREAM stream, unsigned flags,
                       vfw::AVICOMPRESSOPTIONS &options) override;
};
