#include "dialogs/frm_prop.h"

#include "dialogs/custom_open_dialog.h"
#include "dialogs/integer_text.h"
#include "imaging/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int pixelBitsChoices[] = {1, 4, 8, 24};

template <typename Widget> Widget *placed(Widget *widget, const char *name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

TFrm_Prop::TFrm_Prop(const compose::ProprietesAvi &settings, dialogs::ErrorReporter reportError)
    : record(settings)
    , reportError(std::move(reportError))
{
    setObjectName(QStringLiteral("Frm_Prop"));
    setWindowTitle(QStringLiteral("Properties"));
    setFixedSize(524, 299);
    createControls();
    connectControls();
    FPs->setFocus();
    LoadControls();
}

void TFrm_Prop::createControls()
{
    auto *bevel = placed(new QFrame(this), "Bevel1", {8, 8, 505, 239});
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);

    const std::pair<const char *, int> labels[] = {{"Frames Per Second", 32},
                                                   {"Wave File", 62},
                                                   {"Width", 92},
                                                   {"Height", 124},
                                                   {"Pixel Format", 150}};
    for (const auto &[caption, y] : labels)
        (new QLabel(QLatin1String(caption), this))->move(48, y);

    FPs = placed(new QLineEdit(this), "FPs", {150, 29, 325, 21});
    Wave = placed(new QLineEdit(this), "Wave", {150, 59, 292, 21});
    Button1 = placed(new QPushButton(QStringLiteral("..."), this), "Button1", {444, 59, 31, 21});
    Wid = placed(new QLineEdit(this), "Wid", {150, 89, 325, 21});
    Heig = placed(new QLineEdit(this), "Heig", {150, 121, 325, 21});
    Choix = placed(new QComboBox(this), "Choix", {330, 147, 145, 21});
    Choix->setEditable(true);
    Choix->setInsertPolicy(QComboBox::NoInsert);
    Choix->addItems({QStringLiteral("1bit"), QStringLiteral("4bit"), QStringLiteral("8bit"),
                     QStringLiteral("24bit")});
    AllF = placed(
        new QCheckBox(QStringLiteral("All Frames will appear the same number of times"), this),
        "AllF", {48, 180, 250, 17});
    Edit1 = placed(new QLineEdit(this), "Edit1", {302, 179, 173, 21});
    Edit1->setEnabled(false);
    Stret = placed(new QCheckBox(QStringLiteral("Stretch"), this), "Stret", {48, 208, 97, 17});
    GifTiming = placed(new QCheckBox(QStringLiteral("GIF frames keep their own timing"), this),
                       "GifTiming", {48, 228, 250, 17});
    MatchSound = placed(new QCheckBox(QStringLiteral("Match the sound's length"), this),
                        "MatchSound", {302, 228, 173, 17});
    OKBtn = placed(new QPushButton(QStringLiteral("OK"), this), "OKBtn", {359, 262, 75, 25});
    OKBtn->setDefault(true);
    CancelBtn
        = placed(new QPushButton(QStringLiteral("Annuler"), this), "CancelBtn", {439, 262, 75, 25});
    // Only the default button answers Enter; Escape reaches the dialog and cancels it.
    CancelBtn->setAutoDefault(false);
    Button1->setAutoDefault(false);

    QWidget *tabOrder[] = {OKBtn, FPs,   Wave,      Wid,        Heig,      Choix,  AllF,
                           Edit1, Stret, GifTiming, MatchSound, CancelBtn, Button1};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    Open = new TCustomOpenDialog(this);
    Open->setObjectName(QStringLiteral("Open"));
    Open->setWindowTitle(QStringLiteral("Choose a wave file"));
    Open->setFilter(QStringLiteral("Wave files|*.wav|All files|*.*"));
}

void TFrm_Prop::connectControls()
{
    connect(AllF, &QCheckBox::clicked, this, &TFrm_Prop::AllFClick);
    connect(Stret, &QCheckBox::clicked, this, &TFrm_Prop::StretClick);
    connect(Button1, &QPushButton::clicked, this, &TFrm_Prop::Button1Click);
    connect(OKBtn, &QPushButton::clicked, this, &TFrm_Prop::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Wave->installEventFilter(this);
    connect(Wave, &QLineEdit::textChanged, this,
            [this](const QString &text) { MatchSound->setEnabled(!text.isEmpty()); });
}

void TFrm_Prop::LoadControls()
{
    FPs->setText(QString::number(record.FramesPerSecond));
    Wid->setText(QString::number(record.AviWidth));
    Heig->setText(QString::number(record.AviHeight));
    Wave->setText(record.WaveFile);
    MatchSound->setEnabled(!record.WaveFile.isEmpty());

    AllF->setChecked(record.AllSame);
    if (record.AllSame)
        AllFClick();
    Edit1->setEnabled(record.AllSame);
    Edit1->setReadOnly(!record.AllSame);
    if (record.AllSame)
        Edit1->setText(QString::number(record.SameCount));

    Stret->setChecked(record.StretchToFrame);
    if (record.StretchToFrame)
        StretClick();

    GifTiming->setChecked(record.GifOwnTiming);
    MatchSound->setChecked(record.MatchSoundLength);

    const auto *choice
        = std::find(std::begin(pixelBitsChoices), std::end(pixelBitsChoices), record.PixelBits);
    Choix->setCurrentIndex(choice == std::end(pixelBitsChoices)
                               ? -1
                               : static_cast<int>(choice - std::begin(pixelBitsChoices)));
}

void TFrm_Prop::AllFClick()
{
    const bool checked = AllF->isChecked();
    Edit1->setEnabled(checked);
    Edit1->setReadOnly(!checked);
    if (checked) {
        Edit1->setFocus();
        Edit1->setText(QStringLiteral("1"));
    } else {
        Edit1->clear();
    }
}

void TFrm_Prop::StretClick()
{
    FPs->setFocus();
}

void TFrm_Prop::Button1Click()
{
    if (Open->Execute())
        Wave->setText(Open->FileName());
}

void TFrm_Prop::OKBtnClick()
{
    // The result is OK before any field is read: a field that cannot be read is reported,
    // and the dialog closes with what was read up to it.
    setResult(Accepted);
    try {
        readFields();
    } catch (const pictoreel::Error &error) {
        reportError(QString::fromStdString(error.what()));
    }
    done(Accepted);
}

void TFrm_Prop::readFields()
{
    record.FramesPerSecond = readInteger(FPs);
    record.AviWidth = readInteger(Wid);
    record.AviHeight = readInteger(Heig);
    record.AllSame = AllF->isChecked();
    record.WaveFile = Wave->text();
    if (AllF->isChecked())
        record.SameCount = readInteger(Edit1);
    record.StretchToFrame = Stret->isChecked();
    // Text typed into the list that names no entry leaves the depth as it was.
    const int picked = Choix->findText(Choix->currentText(), Qt::MatchExactly);
    if (picked >= 0)
        record.PixelBits = pixelBitsChoices[picked];
    record.GifOwnTiming = GifTiming->isChecked();
    record.MatchSoundLength = MatchSound->isChecked();
}

std::int32_t TFrm_Prop::readInteger(const QLineEdit *field) const
{
    const auto value = dialogs::integerFromText(field->text());
    if (!value)
        throw pictoreel::Error(dialogs::invalidIntegerMessage(field->text()).toStdString());
    return *value;
}

bool TFrm_Prop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Wave && event->type() == QEvent::MouseButtonDblClick) {
        Button1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void EditProperties(compose::ProprietesAvi &settings, const dialogs::ErrorReporter &reportError)
{
    TFrm_Prop dialog(settings, reportError);
    dialog.exec();
    settings = dialog.settings();
}
