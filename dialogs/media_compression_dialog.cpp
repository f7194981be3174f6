#include "dialogs/media_compression_dialog.h"

#include "dialogs/compression_form.h"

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

constexpr int startQuality = 75; // percent, as the AVI compression dialog starts
constexpr int startKeyFrameEvery = 250;

// The presets each encoder's speed option takes, fastest first.
QStringList presetsOf(const media::VideoCodec &codec)
{
    if (!codec.presetOption)
        return {};
    if (codec.namedPresets)
        return {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                "medium",    "slow",      "slower",   "veryslow"};
    QStringList numbers;
    for (int speed = codec.fastestSpeed; speed >= 0; --speed)
        numbers << QString::number(speed);
    return numbers;
}

} // namespace

int crfForQuality(const media::VideoCodec &codec, int quality)
{
    const int standard = codec.defaultCrf;
    if (quality >= startQuality)
        return standard
            - (quality - startQuality) * (standard - standard / 2) / (100 - startQuality);
    return standard + (startQuality - quality) * (codec.maxCrf - standard) / startQuality;
}

MediaCompressionDialog::MediaCompressionDialog(media::Container container, QWidget *owner)
    : QDialog(owner)
    , codecs(media::videoCodecsFor(container))
{
    setObjectName(QStringLiteral("MediaCompressionDialog"));
    setWindowTitle(QStringLiteral("Video Compression"));
    setMinimumWidth(420); // room for the whole title
    Compressors = new QComboBox;
    Compressors->setObjectName(QStringLiteral("Compressors"));
    for (const media::VideoCodec *codec : codecs)
        Compressors->addItem(QString::fromUtf8(codec->name));
    Quality = new QSlider(Qt::Horizontal);
    Quality->setObjectName(QStringLiteral("Quality"));
    Quality->setRange(0, 100);
    Quality->setValue(startQuality);
    QualityValue = new QLabel;
    QualityValue->setObjectName(QStringLiteral("QualityValue"));
    Preset = new QComboBox;
    Preset->setObjectName(QStringLiteral("Preset"));
    KeyFrames = new QCheckBox(QStringLiteral("&Key Frame Every"));
    KeyFrames->setObjectName(QStringLiteral("KeyFrames"));
    KeyFrameEvery = new QSpinBox;
    KeyFrameEvery->setObjectName(QStringLiteral("KeyFrameEvery"));
    KeyFrameEvery->setRange(1, 9999);
    KeyFrameEvery->setValue(startKeyFrameEvery);
    KeyFrameEvery->setSuffix(QStringLiteral(" frames"));
    KeyFrameEvery->setEnabled(false);

    QDialogButtonBox *buttons = compressionButtons(OKBtn, CancelBtn);
    QFormLayout *form = compressionForm(this, Compressors, Quality, QualityValue);
    form->addRow(QStringLiteral("&Speed preset:"), Preset);
    form->addRow(KeyFrames, KeyFrameEvery);
    form->addRow(buttons);

    connect(Compressors, &QComboBox::currentIndexChanged, this,
            &MediaCompressionDialog::codecChanged);
    connect(Quality, &QSlider::valueChanged, this, &MediaCompressionDialog::codecChanged);
    connect(KeyFrames, &QCheckBox::toggled, KeyFrameEvery, &QWidget::setEnabled);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    codecChanged();
}

const media::VideoCodec &MediaCompressionDialog::chosenCodec() const
{
    return *codecs.at(std::size_t(std::max(Compressors->currentIndex(), 0)));
}

void MediaCompressionDialog::codecChanged()
{
    if (codecs.empty())
        return;
    const media::VideoCodec &codec = chosenCodec();
    Quality->setEnabled(!codec.lossless);
    QualityValue->setText(codec.lossless ? QStringLiteral("lossless")
                              : codec.defaultCrf >= 0
                              ? QStringLiteral("%1 (CRF %2)")
                                    .arg(Quality->value())
                                    .arg(crfForQuality(codec, Quality->value()))
                              : QString::number(Quality->value()));
    const QStringList presets = presetsOf(codec);
    if (Preset->count() != presets.size()
        || (presets.size() && Preset->itemText(0) != presets[0])) {
        Preset->clear();
        Preset->addItems(presets);
        Preset->setCurrentText(QString::fromUtf8(codec.defaultPreset ? codec.defaultPreset : ""));
    }
    Preset->setEnabled(!presets.isEmpty());
}

void MediaCompressionDialog::applyTo(compose::MediaChoice &choice) const
{
    if (codecs.empty())
        return;
    const media::VideoCodec &codec = chosenCodec();
    choice.videoCodec = codec.id;
    choice.crf.reset();
    if (codec.defaultCrf >= 0)
        choice.crf = crfForQuality(codec, Quality->value());
    choice.quality = Quality->value();
    choice.preset = Preset->isEnabled() ? Preset->currentText().toStdString() : std::string();
    choice.keyFrameEvery = KeyFrames->isChecked() ? KeyFrameEvery->value() : 0;
}
