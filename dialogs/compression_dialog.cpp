/*
 * Lists the available compressors in a dialog and turns the state of its controls into an options
 * structure. The constructor builds the controls, connects them and sets their enabled states
 * once; a later change of compressor or check box runs the same update. chosenOptions reads those
 * enabled states back, so a key frame distance or data rate is passed on only when the compressor
 * supports it and its box is ticked. The provider at the end runs one dialog for each question and
 * hands the options over only on OK.
 */
#include "dialogs/compression_dialog.h"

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
#include <QStandardItemModel>

namespace {
constexpr int startQuality = 75; // percent
constexpr int startKeyFrameEvery = 15;
constexpr int startKilobytesPerSecond = 300;
} // namespace

CompressionDialog::CompressionDialog(unsigned flags, QWidget *owner, std::optional<Frame> frame)
    : QDialog(owner)
    , codecs(vfw::availableCompressors())
    , offeredChoices(flags)
{
    setObjectName(QStringLiteral("CompressionDialog"));
    setWindowTitle(QStringLiteral("Video Compression"));
    // The order matters: filling the compressor box changes its current index, and if the signals
    // were already connected, updateEnabledStates would run on controls that do not exist yet.
    createControls(frame);
    connectControls();
    updateEnabledStates();
}

void CompressionDialog::createControls(const std::optional<Frame> &frame)
{
    // The controls are made without a parent; adding them to the form further down makes the
    // dialog their parent and owner.
    Compressors = new QComboBox;
    Compressors->setObjectName(QStringLiteral("Compressors"));
    auto *items = qobject_cast<QStandardItemModel *>(Compressors->model());
    // Each codec gets exactly one entry, even one that cannot take the frame, so that an entry's
    // index is also its index in codecs; chosenCodec relies on this.
    for (const vfw::CodecInfo &codec : codecs) {
        // Without a known frame no compressor is ruled out.
        const auto problem = frame
            ? vfw::frameSizeProblem(codec, frame->width, frame->height, frame->pixelBits)
            : std::nullopt;
        if (!problem) {
            Compressors->addItem(QString::fromStdString(codec.name));
            continue;
        }
        // Shown, so that the user learns what would do, but not choosable: the rule on the
        // entry, the whole reason with the sizes that work as its tool tip.
        const QString reason = QString::fromStdString(*problem);
        // A reason such as "ABC needs an even width: try 320" gives the rule "needs an even
        // width": the text after the space at index 3, up to the first colon. A reason without "
        // needs " is shown whole.
        const qsizetype needs = reason.indexOf(QStringLiteral(" needs "));
        const QString rule = needs < 0 ? reason : reason.mid(needs + 1).section(u':', 0, 0);
        Compressors->addItem(QString::fromStdString(codec.name) + QStringLiteral(" - ") + rule);
        QStandardItem *item = items->item(Compressors->count() - 1);
        item->setEnabled(false);
        item->setToolTip(reason);
    }

    Quality = new QSlider(Qt::Horizontal);
    Quality->setObjectName(QStringLiteral("Quality"));
    Quality->setRange(0, 100);
    Quality->setValue(startQuality);
    // The slider gets its value before connectControls ties it to this label, so the first text
    // has to be set here.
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
    BytesPerSecond->setRange(1, 999999);
    BytesPerSecond->setValue(startKilobytesPerSecond);
    BytesPerSecond->setSuffix(QStringLiteral(" KB/sec"));

    QDialogButtonBox *buttons = compressionButtons(OKBtn, CancelBtn);
    QFormLayout *form = compressionForm(this, Compressors, Quality, QualityValue);
    form->addRow(KeyFrames, KeyFrameEvery);
    form->addRow(DataRate, BytesPerSecond);
    form->addRow(buttons);
    // Choices that are not offered are hidden rather than left out, so the other methods can use
    // their controls without testing for null.
    form->setRowVisible(KeyFrames, offers(vfw::ICMF_CHOOSE_KEYFRAME));
    form->setRowVisible(DataRate, offers(vfw::ICMF_CHOOSE_DATARATE));
}

void CompressionDialog::connectControls()
{
    connect(Compressors, &QComboBox::currentIndexChanged, this,
            &CompressionDialog::updateEnabledStates);
    connect(KeyFrames, &QCheckBox::toggled, this, &CompressionDialog::updateEnabledStates);
    connect(DataRate, &QCheckBox::toggled, this, &CompressionDialog::updateEnabledStates);
    // QLabel::setNum also has an overload for double, so the int one must be named.
    connect(Quality, &QSlider::valueChanged, QualityValue, qOverload<int>(&QLabel::setNum));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// A tick stays when the user moves to a compressor without that feature, and counts again on
// moving back; only the enabled states change.
void CompressionDialog::updateEnabledStates()
{
    const vfw::CodecInfo &codec = chosenCodec();
    Quality->setEnabled(codec.supportsQuality);
    QualityValue->setEnabled(codec.supportsQuality);
    KeyFrames->setEnabled(codec.supportsKeyFrames);
    KeyFrameEvery->setEnabled(codec.supportsKeyFrames && KeyFrames->isChecked());
    DataRate->setEnabled(codec.supportsDataRate);
    BytesPerSecond->setEnabled(codec.supportsDataRate && DataRate->isChecked());
}

// The index is -1 while nothing is current, which is taken as the first codec. The list must not
// be empty, as at() would throw.
const vfw::CodecInfo &CompressionDialog::chosenCodec() const
{
    return codecs.at(std::max(Compressors->currentIndex(), 0));
}

vfw::AVICOMPRESSOPTIONS CompressionDialog::chosenOptions() const
{
    const vfw::CodecInfo &codec = chosenCodec();
    vfw::AVICOMPRESSOPTIONS options;
    options.fccType = vfw::streamtypeVIDEO;
    options.fccHandler = codec.fourcc;
    // The slider's percent becomes hundredths of a percent: 75 is passed on as 7500.
    options.dwQuality
        = codec.supportsQuality ? std::uint32_t(Quality->value()) * 100 : vfw::ICQUALITY_DEFAULT;
    options.dwFlags = vfw::AVICOMPRESSF_VALID;
    // The enabled state outlasts the closing of the dialog, whereas visibility would not:
    // chooseOptions gets here after exec has returned.
    if (offers(vfw::ICMF_CHOOSE_KEYFRAME) && KeyFrameEvery->isEnabled()) {
        options.dwKeyFrameEvery = std::uint32_t(KeyFrameEvery->value());
        options.dwFlags |= vfw::AVICOMPRESSF_KEYFRAMES;
    }
    if (offers(vfw::ICMF_CHOOSE_DATARATE) && BytesPerSecond->isEnabled()) {
        // KB become bytes: 300 gives 307200. The largest entry, 999999, gives 1023998976, which
        // still fits 32 bits.
        options.dwBytesPerSecond = std::uint32_t(BytesPerSecond->value()) * 1024;
        options.dwFlags |= vfw::AVICOMPRESSF_DATARATE;
    }
    return options;
}

namespace {

// The frame size of the stream to compress from its header, and its depth from its format
// once one is set (24 bits until then, which every compressor takes).
std::optional<CompressionDialog::Frame> frameOf(vfw::PAVISTREAM stream)
{
    vfw::AVISTREAMINFO info;
    if (vfw::AVIStreamInfo(stream, &info, sizeof info) != vfw::AVIERR_OK)
        return std::nullopt;
    CompressionDialog::Frame frame {info.rcFrame.right - info.rcFrame.left,
                                    info.rcFrame.bottom - info.rcFrame.top, 24};
    vfw::BITMAPINFOHEADER header;
    // Passed in as the room in header and returned as the size of the format; the depth is used
    // only when a whole header was read.
    long size = sizeof header;
    if (vfw::AVIStreamReadFormat(stream, 0, &header, &size) == vfw::AVIERR_OK
        && size >= long(sizeof header))
        frame.pixelBits = header.biBitCount;
    return frame;
}

} // namespace

bool DialogCompressionProvider::chooseOptions(vfw::PAVISTREAM stream, unsigned flags,
                                              vfw::AVICOMPRESSOPTIONS &options)
{
    CompressionDialog dialog(flags, nullptr, frameOf(stream));
    // Escape and the window's close button count as Cancel too, and the caller's options then stay
    // untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.chosenOptions();
    return true;
}
