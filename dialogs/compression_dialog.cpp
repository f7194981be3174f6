/*
 * Lets the user pick a video compressor and its settings, and turns the state of the controls into
 * an options structure. A change of compressor or check box runs through one method that sets what
 * is enabled, and the enabled state of the number fields then decides which settings go into the
 * options. The flags given at construction can hide the key frame and data rate rows. The provider
 * at the end shows a new dialog for a request and passes the result on.
 */
#include "dialogs/compression_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {
constexpr int startQuality = 75; // percent
constexpr int startKeyFrameEvery = 15;
constexpr int startKilobytesPerSecond = 300;
} // namespace

CompressionDialog::CompressionDialog(unsigned flags, QWidget *owner)
    : QDialog(owner)
    , codecs(vfw::availableCompressors())
    , offeredChoices(flags)
{
    setObjectName(QStringLiteral("CompressionDialog"));
    setWindowTitle(QStringLiteral("Video Compression"));
    // Signals are connected after the controls have their start values, so nothing fires during
    // set-up and the first update has to be called directly.
    createControls();
    connectControls();
    updateEnabledStates();
}

void CompressionDialog::createControls()
{
    Compressors = new QComboBox;
    Compressors->setObjectName(QStringLiteral("Compressors"));
    // Items keep the order of codecs, because chosenCodec uses the box's index for the vector.
    // Sorting one without the other would pick the wrong compressor.
    for (const vfw::CodecInfo &codec : codecs)
        Compressors->addItem(QString::fromStdString(codec.name));

    Quality = new QSlider(Qt::Horizontal);
    Quality->setObjectName(QStringLiteral("Quality"));
    Quality->setRange(0, 100);
    Quality->setValue(startQuality);
    QualityValue = new QLabel(QString::number(startQuality));

    KeyFrames = new QCheckBox(QStringLiteral("&Key Frame Every"));
    KeyFrames->setObjectName(QStringLiteral("KeyFrames"));
    KeyFrameEvery = new QSpinBox;
    KeyFrameEvery->setObjectName(QStringLiteral("KeyFrameEvery"));
    KeyFrameEvery->setRange(1, 9999);
    KeyFrameEvery->setValue(startKeyFrameEvery);
    KeyFrameEvery->setSuffix(QStringLiteral(" frames"));

    DataRate = new QCheckBox(QStringLiteral("&Data Rate"));
    DataRate->setObjectName(QStringLiteral("DataRate"));
    BytesPerSecond = new QSpinBox;
    BytesPerSecond->setObjectName(QStringLiteral("BytesPerSecond"));
    // The upper limit times 1024 is 1,023,998,976, so the product in chosenOptions still fits 32
    // bits.
    BytesPerSecond->setRange(1, 999999);
    BytesPerSecond->setValue(startKilobytesPerSecond);
    BytesPerSecond->setSuffix(QStringLiteral(" KB/sec"));

    auto *buttons = new QDialogButtonBox;
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *quality = new QHBoxLayout;
    quality->addWidget(Quality);
    quality->addWidget(QualityValue);
    // The controls were made without a parent; adding them to this form makes them children of the
    // dialog, which then deletes them.
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Compressor:"), Compressors);
    // The field is a layout, so the label needs its buddy set to show its access key.
    auto *qualityLabel = new QLabel(QStringLiteral("Compression &Quality:"));
    qualityLabel->setBuddy(Quality);
    form->addRow(qualityLabel, quality);
    form->addRow(KeyFrames, KeyFrameEvery);
    form->addRow(DataRate, BytesPerSecond);
    form->addRow(buttons);
    // Hides the check box and its number field together. The row must have been added before it
    // can be found by its widget.
    form->setRowVisible(KeyFrames, offers(vfw::ICMF_CHOOSE_KEYFRAME));
    form->setRowVisible(DataRate, offers(vfw::ICMF_CHOOSE_DATARATE));
}

void CompressionDialog::connectControls()
{
    connect(Compressors, &QComboBox::currentIndexChanged, this,
            &CompressionDialog::updateEnabledStates);
    connect(KeyFrames, &QCheckBox::toggled, this, &CompressionDialog::updateEnabledStates);
    connect(DataRate, &QCheckBox::toggled, this, &CompressionDialog::updateEnabledStates);
    // setNum is overloaded for int and double, so the int form has to be named.
    connect(Quality, &QSlider::valueChanged, QualityValue, qOverload<int>(&QLabel::setNum));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void CompressionDialog::updateEnabledStates()
{
    const vfw::CodecInfo &codec = chosenCodec();
    Quality->setEnabled(codec.supportsQuality);
    QualityValue->setEnabled(codec.supportsQuality);
    KeyFrames->setEnabled(codec.supportsKeyFrames);
    // A number field needs both the compressor's support and its tick. chosenOptions reads this
    // state, so it matters beyond appearance.
    KeyFrameEvery->setEnabled(codec.supportsKeyFrames && KeyFrames->isChecked());
    DataRate->setEnabled(codec.supportsDataRate);
    BytesPerSecond->setEnabled(codec.supportsDataRate && DataRate->isChecked());
}

const vfw::CodecInfo &CompressionDialog::chosenCodec() const
{
    // An index of -1, no selection, is read as 0. at() throws on an empty list, so there must be
    // at least one compressor, already when the constructor runs.
    return codecs.at(std::max(Compressors->currentIndex(), 0));
}

vfw::AVICOMPRESSOPTIONS CompressionDialog::chosenOptions() const
{
    const vfw::CodecInfo &codec = chosenCodec();
    vfw::AVICOMPRESSOPTIONS options;
    options.fccType = vfw::streamtypeVIDEO;
    options.fccHandler = codec.fourcc;
    // The slider's percent is stored in hundredths of a percent: 75 becomes 7500.
    options.dwQuality
        = codec.supportsQuality ? std::uint32_t(Quality->value()) * 100 : vfw::ICQUALITY_DEFAULT;
    options.dwFlags = vfw::AVICOMPRESSF_VALID;
    // An unticked or unsupported setting gets neither its value nor its flag. isEnabled keeps its
    // answer after the dialog has closed, which a test for visibility would not.
    if (offers(vfw::ICMF_CHOOSE_KEYFRAME) && KeyFrameEvery->isEnabled()) {
        options.dwKeyFrameEvery = std::uint32_t(KeyFrameEvery->value());
        options.dwFlags |= vfw::AVICOMPRESSF_KEYFRAMES;
    }
    if (offers(vfw::ICMF_CHOOSE_DATARATE) && BytesPerSecond->isEnabled()) {
        // The field counts in KB, the option in bytes: 300 becomes 307,200.
        options.dwBytesPerSecond = std::uint32_t(BytesPerSecond->value()) * 1024;
        options.dwFlags |= vfw::AVICOMPRESSF_DATARATE;
    }
    return options;
}

// options is written after OK alone; a cancel returns false and leaves the caller's values as they
// were.
bool DialogCompressionProvider::chooseOptions(vfw::PAVISTREAM, unsigned flags,
                                              vfw::AVICOMPRESSOPTIONS &options)
{
    CompressionDialog dialog(flags);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.chosenOptions();
    return true;
}
