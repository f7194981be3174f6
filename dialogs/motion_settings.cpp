#include "dialogs/motion_settings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

namespace {

template <typename Kind>
void fill(QComboBox *box, std::span<const Kind> kinds, std::string_view (*nameOf)(Kind))
{
    for (const Kind kind : kinds)
        box->addItem(QString::fromUtf8(nameOf(kind).data(), qsizetype(nameOf(kind).size())),
                     int(kind));
}

QDoubleSpinBox *numberBox(const char *name, double least, double most, double step,
                          const QString &suffix)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(least, most);
    box->setSingleStep(step);
    box->setDecimals(2);
    box->setSuffix(suffix);
    return box;
}

} // namespace

MotionSettings::MotionSettings(QWidget *parent)
    : QGroupBox(QStringLiteral("Motion and transitions"), parent)
{
    setObjectName(QStringLiteral("MotionSettings"));
    MotionChoice = new QComboBox;
    MotionChoice->setObjectName(QStringLiteral("MotionChoice"));
    fill(MotionChoice, compose::readyMadeMotions(), compose::motionName);
    MotionStrength = numberBox("MotionStrength", 0.01, 10, 0.05, {});
    TransitionChoice = new QComboBox;
    TransitionChoice->setObjectName(QStringLiteral("TransitionChoice"));
    fill(TransitionChoice, compose::transitionKinds(), compose::transitionName);
    TransitionSeconds = numberBox("TransitionSeconds", 0.04, 3600, 0.25, QStringLiteral(" s"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Motion")), 0, 0);
    grid->addWidget(MotionChoice, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Strength")), 0, 2);
    grid->addWidget(MotionStrength, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Transition")), 1, 0);
    grid->addWidget(TransitionChoice, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Lasting")), 1, 2);
    grid->addWidget(TransitionSeconds, 1, 3);
    grid->setColumnStretch(1, 1);

    // The strength means something only for a motion, the length only for a transition.
    connect(MotionChoice, &QComboBox::currentIndexChanged, this, [this] {
        MotionStrength->setEnabled(MotionChoice->currentData().toInt()
                                   != int(compose::MotionKind::None));
    });
    connect(TransitionChoice, &QComboBox::currentIndexChanged, this, [this] {
        TransitionSeconds->setEnabled(TransitionChoice->currentData().toInt()
                                      != int(compose::TransitionKind::Cut));
    });
}

void MotionSettings::load(const compose::ProprietesAvi &settings)
{
    MotionChoice->setCurrentIndex(MotionChoice->findData(int(settings.Motion)));
    MotionStrength->setValue(settings.MotionStrength);
    MotionStrength->setEnabled(settings.Motion != compose::MotionKind::None);
    TransitionChoice->setCurrentIndex(TransitionChoice->findData(int(settings.Transition)));
    TransitionSeconds->setValue(settings.TransitionSeconds);
    TransitionSeconds->setEnabled(settings.Transition != compose::TransitionKind::Cut);
}

void MotionSettings::store(compose::ProprietesAvi &settings) const
{
    settings.Motion = compose::MotionKind(MotionChoice->currentData().toInt());
    settings.Transition = compose::TransitionKind(TransitionChoice->currentData().toInt());
    // Values the boxes only round for show are kept as they were.
    if (MotionStrength->cleanText() != MotionStrength->textFromValue(settings.MotionStrength))
        settings.MotionStrength = MotionStrength->value();
    if (TransitionSeconds->cleanText()
        != TransitionSeconds->textFromValue(settings.TransitionSeconds))
        settings.TransitionSeconds = TransitionSeconds->value();
}
