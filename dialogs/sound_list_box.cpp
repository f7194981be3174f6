/*
 * Edits the sound settings of a ProprietesAvi: load() copies them into the controls and store()
 * writes them back. Between the two the controls themselves hold the state, and the order of the
 * list rows is the order stored. Add, Remove, Up and Down work on the list, and updateButtons()
 * enables the last three to suit the current row. The position in the end choice box is an index
 * into endChoices, so both must keep the same order.
 */
#include "dialogs/sound_list_box.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The end choices in list order; unset is the container's own (keep for AVI, cut otherwise).
const std::optional<media::SoundEnd> endChoices[]
    = {std::nullopt, media::SoundEnd::Keep, media::SoundEnd::Cut, media::SoundEnd::Loop};

QPushButton *button(const char *text, const char *name)
{
    auto *made = new QPushButton(QString::fromLatin1(text));
    made->setObjectName(QString::fromLatin1(name));
    // In a dialog, Enter would otherwise press an auto-default button with the focus instead of
    // the dialog's own default button.
    made->setAutoDefault(false);
    return made;
}

QDoubleSpinBox *seconds(const char *name)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    // Values are clamped to this range and rounded to one decimal, so a loaded fade of 1.27 is
    // held, and later stored, as 1.3.
    box->setRange(0, 3600);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" s"));
    return box;
}

} // namespace

SoundListBox::SoundListBox(QWidget *parent)
    : QGroupBox(QStringLiteral("Sound files played after the wave file"), parent)
    , SoundList(new QListWidget)
    , SoundAdd(button("Add...", "SoundAdd"))
    , SoundRemove(button("Remove", "SoundRemove"))
    , SoundUp(button("Up", "SoundUp"))
    , SoundDown(button("Down", "SoundDown"))
    , SoundEnd(new QComboBox)
    , FadeIn(seconds("FadeIn"))
    , FadeOut(seconds("FadeOut"))
{
    setObjectName(QStringLiteral("SoundListBox"));
    SoundList->setObjectName(QStringLiteral("SoundList"));
    SoundList->setMinimumHeight(60);
    SoundList->setMaximumHeight(96);
    SoundEnd->setObjectName(QStringLiteral("SoundEnd"));
    // These texts follow endChoices entry by entry; a new choice has to be added at the same place
    // in both.
    SoundEnd->addItems({QStringLiteral("As the file type says (AVI keeps it, others cut it)"),
                        QStringLiteral("Keep the whole sound"),
                        QStringLiteral("Cut it at the video's end"),
                        QStringLiteral("Loop it until the video's end")});

    auto *buttons = new QVBoxLayout;
    for (QPushButton *each : {SoundAdd, SoundRemove, SoundUp, SoundDown})
        buttons->addWidget(each);
    buttons->addStretch(1);
    auto *grid = new QGridLayout(this);
    grid->addWidget(SoundList, 0, 0, 1, 4);
    grid->addLayout(buttons, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("At the video's end")), 1, 0);
    grid->addWidget(SoundEnd, 1, 1, 1, 4);
    auto *fadeInLabel = new QLabel(QStringLiteral("Fade in"));
    fadeInLabel->setBuddy(FadeIn);
    auto *fadeOutLabel = new QLabel(QStringLiteral("Fade out"));
    fadeOutLabel->setBuddy(FadeOut);
    grid->addWidget(fadeInLabel, 2, 0);
    grid->addWidget(FadeIn, 2, 1);
    grid->addWidget(fadeOutLabel, 2, 2);
    grid->addWidget(FadeOut, 2, 3);

    connect(SoundAdd, &QPushButton::clicked, this, &SoundListBox::addFiles);
    connect(SoundRemove, &QPushButton::clicked, this, [this] {
        // takeItem() hands over the item, so it has to be deleted here. Without a current row it
        // returns null, and the delete does nothing.
        delete SoundList->takeItem(SoundList->currentRow());
        // currentRowChanged can fire while the row is still being taken out, before the rows below
        // move up, so the buttons are set again afterwards.
        updateButtons();
    });
    connect(SoundUp, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(SoundDown, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    connect(SoundList, &QListWidget::currentRowChanged, this, &SoundListBox::updateButtons);
    updateButtons();
}

void SoundListBox::load(const compose::ProprietesAvi &settings)
{
    SoundList->clear();
    SoundList->addItems(settings.SoundFiles);
    // An unset end matches the first entry, and Cut, for example, gives index 2.
    const auto *end = std::find(std::begin(endChoices), std::end(endChoices), settings.SoundEnd);
    SoundEnd->setCurrentIndex(int(end - std::begin(endChoices)));
    FadeIn->setValue(settings.FadeInSeconds);
    FadeOut->setValue(settings.FadeOutSeconds);
    updateButtons();
}

void SoundListBox::store(compose::ProprietesAvi &settings) const
{
    // The old files are dropped first, so storing twice does not double the list.
    settings.SoundFiles.clear();
    for (int row = 0; row < SoundList->count(); ++row)
        settings.SoundFiles << SoundList->item(row)->text();
    // currentIndex() is -1 when nothing is selected; that is stored as unset, the first entry.
    settings.SoundEnd = endChoices[std::max(SoundEnd->currentIndex(), 0)];
    settings.FadeInSeconds = FadeIn->value();
    settings.FadeOutSeconds = FadeOut->value();
}

void SoundListBox::addFiles()
{
    QFileDialog chooser(this, QStringLiteral("Choose sound files"));
    chooser.setObjectName(QStringLiteral("SoundOpen"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFiles);
    chooser.setNameFilters({QStringLiteral("Sound files (*.mp3 *.m4a *.aac *.flac *.ogg *.opus "
                                           "*.wav *.mp4 *.mkv *.webm *.avi)"),
                            QStringLiteral("All files (*)")});
    if (chooser.exec() != QDialog::Accepted)
        return;
    // New files go to the end, and a file already listed is added again. The last one becomes
    // current, ready to be moved or removed.
    SoundList->addItems(chooser.selectedFiles());
    SoundList->setCurrentRow(SoundList->count() - 1);
    updateButtons();
}

void SoundListBox::moveCurrent(int step)
{
    const int row = SoundList->currentRow();
    const int target = row + step;
    // Nothing happens without a current row, or when the step would leave the list, as with Up on
    // row 0.
    if (row < 0 || target < 0 || target >= SoundList->count())
        return;
    // The item is taken out before the insertion, so `target` counts in the shortened list. Moving
    // B down in A, B, C leaves A, C, and inserting at 2 gives A, C, B.
    SoundList->insertItem(target, SoundList->takeItem(row));
    // Taking the item out made a neighbour current. Selecting the moved item again lets repeated
    // clicks carry it further, and the change of row also updates the buttons.
    SoundList->setCurrentRow(target);
}

void SoundListBox::updateButtons()
{
    // The row is -1 when none is current, which disables all three. In a list of three, row 0
    // allows Down but not Up, and row 2 the reverse.
    const int row = SoundList->currentRow();
    SoundRemove->setEnabled(row >= 0);
    SoundUp->setEnabled(row > 0);
    SoundDown->setEnabled(row >= 0 && row + 1 < SoundList->count());
}
