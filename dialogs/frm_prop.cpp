#include "dialogs/frm_prop.h"

#include "dialogs/custom_open_dialog.h"
#include "dialogs/deflicker_box.h"
#include "dialogs/integer_text.h"
#include "dialogs/motion_settings.h"
#include "dialogs/sound_list_box.h"
#include "imaging/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Position links this table to the entries of Choix: LoadControls and readFields both convert by
// index, so the two lists must keep the same order and length.
constexpr int pixelBitsChoices[] = {1, 4, 8, 24};

// The "Keep proportions" entries, in list order.
constexpr compose::KeepProportions proportionChoices[]
    = {compose::KeepProportions::No, compose::KeepProportions::Bars,
       compose::KeepProportions::BlurredBars, compose::KeepProportions::Crop};

// Controls keep the sizes of the dialog's original design as their least size and grow when
// their text needs more (a larger font or another system font).
template <typename Widget> Widget *sized(Widget *widget, const char *name, QSize least)
{
    widget->setObjectName(QLatin1String(name));
    // Width and height are compared separately: a least size of 75 x 25 against a hint of 90 x 23
    // gives 90 x 25.
    widget->setMinimumSize(least.expandedTo(widget->minimumSizeHint()));
    return widget;
}

QLineEdit *field(const char *name, int width)
{
    return sized(new QLineEdit, name, {width, 21});
}

} // namespace

TFrm_Prop::TFrm_Prop(const compose::ProprietesAvi &settings, dialogs::ErrorReporter reportError)
    : record(settings)
    , reportError(std::move(reportError))
{
    setObjectName(QStringLiteral("Frm_Prop"));
    setWindowTitle(QStringLiteral("Properties"));
    createControls();
    fitToScreen();
    connectControls();
    FPs->setFocus();
    LoadControls();
}

void TFrm_Prop::createControls()
{
    // Labels at x 48 and fields at x 150, 325 wide, in rows about 30 pixels apart, inside a
    // bevel at (8, 8); OK and "Annuler" under it on the right.
    FPs = field("FPs", 325);
    Wave = field("Wave", 292);
    Button1 = sized(new QPushButton(QStringLiteral("...")), "Button1", {31, 21});
    Wid = field("Wid", 325);
    Heig = field("Heig", 325);
    Choix = sized(new QComboBox, "Choix", {145, 21});
    Choix->setEditable(true);
    Choix->setInsertPolicy(QComboBox::NoInsert);
    Choix->addItems({QStringLiteral("1bit"), QStringLiteral("4bit"), QStringLiteral("8bit"),
                     QStringLiteral("24bit")});
    AllF = sized(new QCheckBox(QStringLiteral("All Frames will appear the same number of times")),
                 "AllF", {250, 17});
    Edit1 = field("Edit1", 173);
    Edit1->setEnabled(false);
    Stret = sized(new QCheckBox(QStringLiteral("Stretch")), "Stret", {97, 17});
    KeepProp = new QComboBox;
    KeepProp->addItems({QStringLiteral("No"), QStringLiteral("Bars"),
                        QStringLiteral("Blurred bars"), QStringLiteral("Crop")});
    sized(KeepProp, "KeepProp", {120, 21});
    GifTiming = sized(new QCheckBox(QStringLiteral("GIF frames keep their own timing")),
                      "GifTiming", {250, 17});
    MatchSound
        = sized(new QCheckBox(QStringLiteral("Match the sound's length")), "MatchSound", {173, 17});
    OKBtn = sized(new QPushButton(QStringLiteral("OK")), "OKBtn", {75, 25});
    OKBtn->setDefault(true);
    CancelBtn = sized(new QPushButton(QStringLiteral("Annuler")), "CancelBtn", {75, 25});
    // Only the default button answers Enter; Escape reaches the dialog and cancels it.
    CancelBtn->setAutoDefault(false);
    Button1->setAutoDefault(false);

    auto *bevel = new QFrame;
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setMinimumSize(505, 239);
    auto *rows = new QGridLayout(bevel);
    rows->setContentsMargins(40, 21, 30, 12);
    rows->setHorizontalSpacing(6);
    rows->setVerticalSpacing(9);
    rows->setColumnMinimumWidth(0, 96);
    const char *const captions[]
        = {"Frames Per Second", "Wave File", "Width", "Height", "Pixel Format"};
    for (int row = 0; row < int(std::size(captions)); ++row)
        rows->addWidget(new QLabel(QLatin1String(captions[row])), row, 0);
    auto *waveRow = new QHBoxLayout;
    waveRow->setSpacing(2);
    waveRow->addWidget(Wave, 1);
    waveRow->addWidget(Button1);
    auto *formatRow = new QHBoxLayout;
    formatRow->addStretch(1);
    formatRow->addWidget(Choix);
    auto *sameRow = new QHBoxLayout;
    sameRow->setSpacing(4);
    sameRow->addWidget(AllF);
    sameRow->addWidget(Edit1, 1);
    rows->addWidget(FPs, 0, 1);
    rows->addLayout(waveRow, 1, 1);
    rows->addWidget(Wid, 2, 1);
    rows->addWidget(Heig, 3, 1);
    rows->addLayout(formatRow, 4, 1);
    rows->addLayout(sameRow, 5, 0, 1, 2);
    rows->addWidget(Stret, 6, 0, Qt::AlignLeft);
    auto *proportionsLabel = new QLabel(QStringLiteral("Keep proportions"));
    proportionsLabel->setObjectName(QStringLiteral("KeepPropLabel"));
    proportionsLabel->setBuddy(KeepProp);
    // The list means something only while pictures are stretched; Stretch starts unchecked.
    proportionsLabel->setEnabled(false);
    KeepProp->setEnabled(false);
    connect(Stret, &QCheckBox::toggled, proportionsLabel, &QWidget::setEnabled);
    connect(Stret, &QCheckBox::toggled, KeepProp, &QWidget::setEnabled);
    auto *proportionsRow = new QHBoxLayout;
    proportionsRow->setSpacing(6);
    proportionsRow->addWidget(proportionsLabel);
    proportionsRow->addWidget(KeepProp);
    proportionsRow->addStretch(1);
    rows->addLayout(proportionsRow, 6, 1);
    auto *timingRow = new QHBoxLayout;
    timingRow->setSpacing(4);
    timingRow->addWidget(GifTiming);
    timingRow->addWidget(MatchSound, 1);
    rows->addLayout(timingRow, 7, 0, 1, 2);
    rows->addWidget(Deflicker = new DeflickerBox, 8, 0, 1, 2);
    KeepSize = sized(new QCheckBox(QStringLiteral("Keep this frame size")), "KeepSize", {173, 17});
    rows->addWidget(KeepSize, 9, 0, 1, 2, Qt::AlignLeft);
    rows->setRowStretch(10, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    // At a large font on a small screen the settings scroll; OK and "Annuler" stay in view.
    auto *settingsPage = new QWidget;
    settingsPage->setObjectName(QStringLiteral("SettingsPage"));
    auto *settings = new QVBoxLayout(settingsPage);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(15);
    settings->addWidget(bevel, 1);
    settings->addWidget(Sounds = new SoundListBox);
    settings->addWidget(Motion = new MotionSettings);
    SettingsScroll = new QScrollArea;
    SettingsScroll->setObjectName(QStringLiteral("SettingsScroll"));
    SettingsScroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from the last setting straight to the buttons.
    SettingsScroll->setFocusPolicy(Qt::NoFocus);
    SettingsScroll->setWidgetResizable(true);
    SettingsScroll->setWidget(settingsPage);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 10, 12);
    page->setSpacing(15);
    page->addWidget(SettingsScroll, 1);
    page->addLayout(buttons);

    // The sound list's and the motion group's controls come after the other settings, before
    // the buttons.
    QWidget *tabOrder[] = {OKBtn,
                           FPs,
                           Wave,
                           Wid,
                           Heig,
                           Choix,
                           AllF,
                           Edit1,
                           Stret,
                           KeepProp,
                           GifTiming,
                           MatchSound,
                           Deflicker,
                           KeepSize,
                           Sounds->SoundList,
                           Sounds->SoundAdd,
                           Sounds->SoundRemove,
                           Sounds->SoundUp,
                           Sounds->SoundDown,
                           Sounds->SoundEnd,
                           Sounds->FadeIn,
                           Sounds->FadeOut,
                           Motion->MotionChoice,
                           Motion->MotionStrength,
                           Motion->TransitionChoice,
                           Motion->TransitionSeconds,
                           CancelBtn,
                           Button1};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    Open = new TCustomOpenDialog(this);
    Open->setObjectName(QStringLiteral("Open"));
    Open->setWindowTitle(QStringLiteral("Choose a wave file"));
    Open->setFilter(QStringLiteral("Wave files|*.wav|All files|*.*"));
}

void TFrm_Prop::fitToScreen()
{
    // A fixed border: the dialog takes the size its contents need, at least 524 x 299, and no
    // more than the screen leaves beside a window manager's frame.
    constexpr QSize windowFrame(16, 48);
    // The settings keep the size they need, scrolling rather than squeezed together.
    QWidget *settingsPage = SettingsScroll->widget();
    settingsPage->setMinimumSize(settingsPage->sizeHint());
    SettingsScroll->setMinimumSize(settingsPage->minimumSize());
    QSize whole = sizeHint().expandedTo(QSize(524, 299));
    SettingsScroll->setMinimumSize(0, 0);
    const QScreen *screen = this->screen();
    if (!screen) {
        setFixedSize(whole);
        return;
    }
    const QSize room = screen->availableGeometry().size() - windowFrame;
    const int scrollBar = SettingsScroll->verticalScrollBar()->sizeHint().width();
    if (whole.height() > room.height())
        whole.rwidth() += scrollBar;
    if (whole.width() > room.width())
        whole.rheight() += scrollBar;
    setFixedSize(whole.boundedTo(room));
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
    const auto *proportions
        = std::find(std::begin(proportionChoices), std::end(proportionChoices), record.Proportions);
    KeepProp->setCurrentIndex(static_cast<int>(proportions - std::begin(proportionChoices)));

    GifTiming->setChecked(record.GifOwnTiming);
    MatchSound->setChecked(record.MatchSoundLength);
    KeepSize->setChecked(record.KeepFrameSize);
    Deflicker->load(record);
    Sounds->load(record);
    Motion->load(record);

    const auto *choice
        = std::find(std::begin(pixelBitsChoices), std::end(pixelBitsChoices), record.PixelBits);
    Choix->setCurrentIndex(choice == std::end(pixelBitsChoices)
                               ? -1
                               : static_cast<int>(choice - std::begin(pixelBitsChoices)));
}

void TFrm_Prop::AllFClick()
{
    const bool checked = AllF->isChecked();
    // Enabling comes before setFocus, because a disabled widget does not accept the focus.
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
    // A cancelled chooser leaves the name already in the field.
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
    Motion->store(record); // its boxes always hold a value
    record.FramesPerSecond = readInteger(FPs);
    record.AviWidth = readInteger(Wid);
    record.AviHeight = readInteger(Heig);
    record.AllSame = AllF->isChecked();
    record.WaveFile = Wave->text();
    if (AllF->isChecked())
        record.SameCount = readInteger(Edit1);
    record.StretchToFrame = Stret->isChecked();
    record.Proportions = proportionChoices[KeepProp->currentIndex()];
    // Text typed into the list that names no entry leaves the depth as it was.
    const int picked = Choix->findText(Choix->currentText(), Qt::MatchExactly);
    if (picked >= 0)
        record.PixelBits = pixelBitsChoices[picked];
    record.GifOwnTiming = GifTiming->isChecked();
    record.MatchSoundLength = MatchSound->isChecked();
    record.KeepFrameSize = KeepSize->isChecked();
    Deflicker->store(record);
    Sounds->store(record);
}

// Turns a missing value into an exception, which ends readFields at the first bad field and
// carries the message to OKBtnClick.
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
        // Returning true consumes the double-click, so the line edit does not also select a word.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void EditProperties(compose::ProprietesAvi &settings, const dialogs::ErrorReporter &reportError)
{
    TFrm_Prop dialog(settings, reportError);
    dialog.exec();
    // No check of the result is needed: only readFields changes the record, so after a cancel this
    // assigns the values that came in.
    settings = dialog.settings();
}
